#include "Tovin/Renderer/SceneRenderer.h"

#include <cstring>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"

// Submission into the frame's draw lists, the flush's statistics and the reset for the next frame.
namespace Tovin {

namespace {

constexpr uint32_t MaterialCastsNoShadow = 16;

// The submesh at the index, or null with one error when the source has no such submesh.
const Submesh* FindSubmesh(const MeshSource& source, uint32_t index)
{
    const std::vector<Submesh>& submeshes = source.GetSubmeshes();
    if (index < submeshes.size())
        return &submeshes[index];
    TV_CORE_ERROR_TAG("Renderer", "SceneRenderer: submesh {} of a mesh source with {} submeshes is not drawn", index,
                      submeshes.size());
    return nullptr;
}

// The caller's table entry for the slot, else the mesh's own; a zero handle is a broken invariant. What the
// material decides is read once per handle and frame: submissions of one material come in runs, and each
// lookup through the asset manager takes its lock.
SubmeshMaterial ChooseMaterial(const MeshAssetBase& mesh, const Submesh& submesh, const Ref<MaterialTable>& table,
                               SubmeshMaterial& last)
{
    const uint32_t slot = submesh.MaterialIndex;
    SubmeshMaterial material;
    material.Handle = table && table->HasMaterial(slot) ? table->GetMaterial(slot) : mesh.GetMaterials()->GetMaterial(slot);
    TV_CORE_VERIFY(material.Handle != 0, "SceneRenderer: submesh material handle is 0");
    if (material.Handle == last.Handle)
        return last;
    // A handle that names no loaded material draws opaque and casts; the geometry pass reports it.
    if (const Ref<MaterialAsset> asset = AssetManager::GetAsset<MaterialAsset>(material.Handle)) {
        material.Transparent = asset->IsTransparent();
        material.CastsShadows = !(asset->GetMaterial() && (asset->GetMaterial()->GetFlags() & MaterialCastsNoShadow));
    }
    last = material;
    return material;
}

// Bit for bit, which compares the whole matrix in a few wide steps; a matrix equal to the identity only by
// value (a negative zero) takes the product, which gives the same values.
bool IsIdentity(const glm::mat4& m)
{
    static const glm::mat4 identity(1.0f);
    return std::memcmp(&m, &identity, sizeof(glm::mat4)) == 0;
}

} // namespace

ShadowCulling SceneRenderer::GetShadowCulling() const
{
    return {m_FrameData.CasterVolumes, m_FrameData.SpotCandidates, m_Options.EnableShadowCulling, m_FrameData.PackedCasterVolumes};
}

void SceneRenderer::SubmitMesh(const Ref<Mesh>& mesh, const Ref<MeshSource>& meshSource, uint32_t submeshIndex,
                               const Ref<MaterialTable>& materialTable, const glm::mat4& transform,
                               const std::vector<glm::mat4>& boneTransforms, const Ref<Material>& overrideMaterial,
                               bool selected)
{
    FileStaticSubmitRun();
    const Submesh* submesh = FindSubmesh(*meshSource, submeshIndex);
    if (!submesh)
        return;
    const SubmeshMaterial material = ChooseMaterial(*mesh, *submesh, materialTable, m_LastMaterial);

    MeshDrawEntry& fields = m_SubmitFields;
    AssignIfOther(fields.Mesh, mesh);
    AssignIfOther(fields.MeshSource, meshSource);
    fields.SubmeshIndex = submeshIndex;
    AssignIfOther(fields.MaterialTable, materialTable);
    AssignIfOther(fields.OverrideMaterial, overrideMaterial);
    fields.IsRigged = submesh->IsRigged;

    // One matrix per bone info: the pose's bone times its inverse bind pose, or identity without a pose.
    std::span<const glm::mat4> bones;
    if (submesh->IsRigged) {
        const std::vector<BoneInfo>& infos = meshSource->GetBoneInfos();
        m_SubmitBones.assign(infos.size(), glm::mat4(1.0f));
        if (!boneTransforms.empty())
            for (size_t i = 0; i < infos.size(); i++)
                if (infos[i].BoneIndex < boneTransforms.size())
                    m_SubmitBones[i] = boneTransforms[infos[i].BoneIndex] * infos[i].InverseBindPose;
        bones = m_SubmitBones;
    }
    const BoundingSphere sphere =
        WorldBoundingSphere(m_SubmitBox.Update(submesh->BoundingBox.Min, submesh->BoundingBox.Max), transform);
    m_DrawLists.AddMesh({mesh->Handle, material.Handle, submeshIndex, selected}, fields, material, transform, sphere, bones,
                        GetShadowCulling());
}

void SceneRenderer::SubmitStaticMesh(const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                                     const Ref<MaterialTable>& materialTable, const glm::mat4& transform,
                                     const Ref<Material>& overrideMaterial, bool selected)
{
    StaticSubmitRun& run = m_StaticSubmitRun;
    if (run.Repeats(staticMesh.Raw(), meshSource.Raw(), materialTable.Raw(), overrideMaterial.Raw(), selected)) [[likely]] {
        const MaterialTable* meshTable = staticMesh->GetMaterials().Raw();
        const std::vector<uint32_t>& selection = staticMesh->GetSubmeshes();
        if (meshTable == run.MeshTable && (!meshTable || meshTable->GetVersion() == run.MeshTableVersion) &&
            (!materialTable || materialTable->GetVersion() == run.TableVersion) && selection.size() == 1 &&
            selection[0] == run.Key.SubmeshIndex) [[likely]] {
            glm::mat4 placed;
            const glm::mat4& world = run.Placed ? (placed = transform * run.SubmeshTransform) : transform;
            if (!m_DrawLists.HasTransformRoom()) [[unlikely]] {
                // No slot left: the instance drops as a lone one would, after the run.
                FileStaticSubmitRun();
                m_DrawLists.DropInstance();
                return;
            }
            // The instance takes its slot, as it is when the slot holds this row from an earlier frame.
            const InstanceTransform rows = InstanceTransform::FromMatrix(world);
            InstanceRows& slots = m_DrawLists.Transforms;
            if (!StaticCullCache::Kept(slots, rows, run.CullInputs))
                StaticCullCache::Test(slots, world, rows, run.Box, run.Chosen.CastsShadows, run.CullInputs, StaticCullVolumes());
            run.Count++;
            return;
        }
    }
    SubmitStaticMeshAlone(staticMesh, meshSource, materialTable, transform, overrideMaterial, selected);
}

void SceneRenderer::SubmitStaticMeshAlone(const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                                          const Ref<MaterialTable>& materialTable, const glm::mat4& transform,
                                          const Ref<Material>& overrideMaterial, bool selected)
{
    StaticSubmitRun& run = m_StaticSubmitRun;
    FileStaticSubmitRun();
    run.Open = false;

    StaticEntryFields& fields = m_SubmitStaticFields;
    fields.Mesh = staticMesh.Raw();
    fields.MeshSource = meshSource.Raw();
    fields.MaterialTable = materialTable.Raw();
    fields.OverrideMaterial = overrideMaterial.Raw();
    InstanceRows& slots = m_DrawLists.Transforms;
    if (!m_StaticCulling.FrameStarted())
        m_StaticCulling.BeginFrame(StaticCullVolumes(), slots);
    const std::vector<Submesh>& submeshes = meshSource->GetSubmeshes();
    const uint64_t tableVersion = materialTable ? materialTable->GetVersion() : 0;
    const MaterialTable* meshTable = staticMesh->GetMaterials().Raw();
    const uint64_t meshTableVersion = meshTable ? meshTable->GetVersion() : 0;
    // The static mesh's checked selection: every index names a submesh of the source.
    for (uint32_t index : staticMesh->GetSubmeshes()) {
        if (index >= submeshes.size())
            continue;
        const Submesh& submesh = submeshes[index];
        // Most submeshes sit at their mesh's origin: their world matrix is the submission's own.
        glm::mat4 placed;
        const glm::mat4& world = IsIdentity(submesh.Transform) ? transform : (placed = transform * submesh.Transform);
        StaticMaterialChoice& choice = m_StaticMaterial;
        if (choice.Material.Handle == 0 || choice.Slot != submesh.MaterialIndex || choice.TableVersion != tableVersion ||
            choice.MeshTableVersion != meshTableVersion)
            choice = {tableVersion, meshTableVersion, submesh.MaterialIndex,
                      ChooseMaterial(*staticMesh, submesh, materialTable, m_LastMaterial)};
        const SubmeshMaterial& material = choice.Material;
        const BoxSphere& box = m_SubmitBox.Update(submesh.BoundingBox.Min, submesh.BoundingBox.Max);
        const uint32_t cullInputs = m_StaticCulling.InputsOf(box, material.CastsShadows, slots);
        fields.SubmeshIndex = index;
        const DrawKey key{staticMesh->Handle, material.Handle, index, selected};
        bool filed = false;
        if (m_DrawLists.HasTransformRoom()) [[likely]] {
            const InstanceTransform rows = InstanceTransform::FromMatrix(world);
            const StaticCullCache::Answer* culled = StaticCullCache::Kept(slots, rows, cullInputs);
            if (!culled)
                culled = &StaticCullCache::Test(slots, world, rows, box, material.CastsShadows, cullInputs, StaticCullVolumes());
            filed = m_DrawLists.AddPlacedStaticInstance(key, fields, material, culled->Visible, culled->Masks);
        } else {
            m_DrawLists.DropInstance();
        }
        // A mesh of one submesh opens a run: its next submissions of the same objects only wait to be filed.
        // Selected instances are filed apart from runs in any case.
        if (staticMesh->GetSubmeshes().size() == 1 && !selected) {
            KeepStaticRunObjects(filed && m_DrawLists.StaticFieldsHeld(), staticMesh, meshSource, materialTable,
                                 overrideMaterial);
            run.Open = true;
            run.Mesh = staticMesh.Raw();
            run.Source = meshSource.Raw();
            run.Table = materialTable.Raw();
            run.MeshTable = meshTable;
            run.Override = overrideMaterial.Raw();
            run.TableVersion = tableVersion;
            run.MeshTableVersion = meshTableVersion;
            run.Selected = selected;
            run.Placed = &world != &transform;
            run.SubmeshTransform = submesh.Transform;
            run.Box = box;
            run.CullInputs = cullInputs;
            run.Key = key;
            run.Chosen = material;
            run.Count = 0;
        }
    }
}

void SceneRenderer::KeepStaticRunObjects(bool held, const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                                         const Ref<MaterialTable>& materialTable, const Ref<Material>& overrideMaterial)
{
    StaticSubmitRun& run = m_StaticSubmitRun;
    if (held) {
        // Let go of an earlier opener's objects, which nothing waits for now.
        if (run.KeptMesh || run.KeptSource || run.KeptTable || run.KeptOverride)
            ReleaseStaticRunObjects();
        return;
    }
    AssignIfOther(run.KeptMesh, staticMesh);
    AssignIfOther(run.KeptSource, meshSource);
    AssignIfOther(run.KeptTable, materialTable);
    AssignIfOther(run.KeptOverride, overrideMaterial);
}

void SceneRenderer::ReleaseStaticRunObjects()
{
    StaticSubmitRun& run = m_StaticSubmitRun;
    run.KeptMesh = nullptr;
    run.KeptSource = nullptr;
    run.KeptTable = nullptr;
    run.KeptOverride = nullptr;
}

void SceneRenderer::FileStaticSubmitRunRows()
{
    StaticSubmitRun& run = m_StaticSubmitRun;
    // The entry fields are still the opener's: every other static submission files the run before it sets them.
    // The run's instances hold the last slots, with their answers.
    const InstanceRows& slots = m_DrawLists.Transforms;
    const size_t first = slots.size() - run.Count;
    m_DrawLists.FileHeldStatic(run.Key, m_SubmitStaticFields, run.Chosen, slots.AnswersAt(first, run.Count),
                               slots.CodesAt(first, run.Count));
    run.Count = 0;
}

CullVolumes SceneRenderer::StaticCullVolumes() const
{
    return {m_Options.EnableFrustumCulling ? &m_FrameData.PackedCameraFrustum : nullptr, GetShadowCulling()};
}

void SceneRenderer::SubmitPhysicsDebugMesh(const Ref<Mesh>& mesh, const Ref<MeshSource>& meshSource, uint32_t submeshIndex,
                                           const glm::mat4& transform, bool simpleCollider)
{
    FileStaticSubmitRun();
    TV_CORE_VERIFY(mesh, "SceneRenderer: collider mesh is null");
    TV_CORE_VERIFY(meshSource, "SceneRenderer: collider mesh source is null");
    MeshDrawEntry fields;
    fields.Mesh = mesh;
    fields.MeshSource = meshSource;
    fields.SubmeshIndex = submeshIndex;
    fields.OverrideMaterial = simpleCollider ? m_Resources.SimpleColliderMaterial : m_Resources.ComplexColliderMaterial;
    m_DrawLists.AddCollider({mesh->Handle, DynamicColliderMaterialKey, submeshIndex, false}, fields, transform);
}

void SceneRenderer::SubmitPhysicsStaticDebugMesh(const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                                                 const glm::mat4& transform, bool simpleCollider)
{
    SubmitPhysicsStaticDebugMeshWithMaterial(staticMesh, meshSource, transform,
                                             simpleCollider ? m_Resources.SimpleColliderMaterial : m_Resources.ComplexColliderMaterial);
}

void SceneRenderer::SubmitPhysicsStaticDebugMeshWithMaterial(const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                                                             const glm::mat4& transform, const Ref<Material>& material)
{
    FileStaticSubmitRun();
    TV_CORE_VERIFY(staticMesh, "SceneRenderer: collider static mesh is null");
    TV_CORE_VERIFY(meshSource, "SceneRenderer: collider mesh source is null");
    const Ref<Material>& chosen = material ? material : m_Resources.SimpleColliderMaterial;
    StaticDrawEntry fields;
    fields.Mesh = staticMesh;
    fields.MeshSource = meshSource;
    fields.OverrideMaterial = chosen;
    const std::vector<Submesh>& submeshes = meshSource->GetSubmeshes();
    for (uint32_t index : staticMesh->GetSubmeshes()) {
        if (index >= submeshes.size())
            continue;
        fields.SubmeshIndex = index;
        const DrawKey key{staticMesh->Handle, uint64_t(reinterpret_cast<uintptr_t>(chosen.Raw())), index, false};
        m_DrawLists.AddStaticCollider(key, fields, transform * submeshes[index].Transform);
    }
}

void SceneRenderer::EndScene()
{
    if (!m_Specification.Immediate)
        FlushDrawList();
    m_InScene = false;
}

void SceneRenderer::UpdateStatistics()
{
    const SceneDrawLists::DrawCounts counts = m_DrawLists.CountCameraDraws();
    m_Statistics.DrawCallCount = counts.Draws;
    m_Statistics.MeshCount = counts.Draws;
    m_Statistics.InstanceCount = counts.Instances;
    m_Statistics.SavedDrawCount = counts.Instances - counts.Draws;
}

void SceneRenderer::ResetFrame()
{
    FileStaticSubmitRun();
    m_StaticSubmitRun.Open = false;
    ReleaseStaticRunObjects();
    // The queued draw commands read this frame's lists after the flush and free them on the render thread.
    if (m_PassLists) {
        m_DrawLists.HandOver(*m_PassLists);
        m_PassLists.reset();
    } else {
        m_DrawLists.Clear();
    }
    m_FrameData.Reset();
    m_StaticCulling.EndFrame();
    m_LastMaterial = {};
    m_StaticMaterial = {};
    m_SubmitFields = {};
    m_SubmitStaticFields = {};
}

} // namespace Tovin
