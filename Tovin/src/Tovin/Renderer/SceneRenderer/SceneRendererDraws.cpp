#include "Tovin/Renderer/SceneRenderer.h"

#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"

// The mesh draws of the passes: one instanced draw per list entry, its instances read through the object
// indexes the upload laid out (DrawLists.h).
namespace Tovin {

namespace {

constexpr uint32_t CameraLayer = 0xFFFFFFFF;

MeshDrawParams RunOf(const Ref<MeshSource>& source, uint32_t submesh, uint32_t offset, uint32_t count)
{
    MeshDrawParams params;
    params.MeshSource = source;
    params.SubmeshIndex = submesh;
    params.TransformOffset = offset;
    params.InstanceCount = count;
    return params;
}

void AddBones(MeshDrawParams& params, const BoneTransformBlock& bones, uint32_t firstInstance = 0)
{
    params.IsSkinned = true;
    params.SkinningWord2 = bones.Offset + firstInstance * bones.BoneCount;
    params.SkinningWord3 = bones.BoneCount;
}

// Every list entry has its per-key records; a missing one is a broken invariant.
template <typename Map>
const typename Map::mapped_type& Require(const Map& map, const DrawKey& key, const char* what)
{
    const auto it = map.find(key);
    TV_CORE_VERIFY(it != map.end(), "SceneRenderer: a draw-list entry has no {}", what);
    return it->second;
}

// Require over a walk in key order: each lookup starts where the last one ended, so a sweep over a list costs
// one pass over the map instead of a search per entry. A key behind the cursor falls back to a search.
template <typename Map>
class OrderedRequire {
public:
    OrderedRequire(const Map& map, const char* what) : m_Map(map), m_Cursor(map.begin()), m_What(what) {}
    const typename Map::mapped_type& operator()(const DrawKey& key)
    {
        while (m_Cursor != m_Map.end() && m_Cursor->first < key)
            ++m_Cursor;
        if (m_Cursor != m_Map.end() && m_Cursor->first == key)
            return m_Cursor->second;
        return Require(m_Map, key, m_What);
    }

private:
    const Map& m_Map;
    typename Map::const_iterator m_Cursor;
    const char* m_What;
};

} // namespace

// Static and non-rigged dynamic casters draw the instances their cascade list holds; rigged casters draw their
// whole camera run, whose bone matrices are laid out per instance of that run.
void SceneRenderer::DrawCascadeCasters(uint32_t cascade, bool rigged)
{
    const SceneRendererResources& r = m_Resources;
    const Ref<Pipeline>& pipeline = rigged ? r.DirShadowAnimPipelines[cascade] : r.DirShadowPipelines[cascade];
    auto drawList = [&](const DrawKey& key, const Ref<MeshSource>& source, uint32_t submesh) {
        const InstanceList& list = Require(m_DrawLists.ShadowLists, key, "shadow lists").Cascades[cascade];
        if (!list.Indices.empty())
            Renderer::RenderMeshWithMaterial(r.CommandBuffer, pipeline, RunOf(source, submesh, list.Offset, uint32_t(list.Indices.size())),
                                             r.DirShadowMaterial, cascade);
    };
    if (!rigged) {
        for (const auto& [key, entry] : m_DrawLists.StaticShadow)
            drawList(key, entry.MeshSource, entry.SubmeshIndex);
        for (const auto& [key, entry] : m_DrawLists.Shadow)
            if (!entry.IsRigged)
                drawList(key, entry.MeshSource, entry.SubmeshIndex);
        return;
    }
    for (const auto& [key, entry] : m_DrawLists.Shadow) {
        if (!entry.IsRigged)
            continue;
        const InstanceList& run = Require(m_DrawLists.InstanceLists, key, "instance list");
        MeshDrawParams params = RunOf(entry.MeshSource, entry.SubmeshIndex, run.Offset, uint32_t(run.Indices.size()));
        AddBones(params, Require(m_DrawLists.BoneBlocks, key, "bone block"));
        Renderer::RenderMeshWithMaterial(r.CommandBuffer, pipeline, params, r.DirShadowMaterial, cascade);
    }
}

// The key's spot list of the candidate when it holds any caster.
const InstanceList* SceneRenderer::SpotCasterList(const DrawKey& key, uint32_t candidate) const
{
    const auto it = m_DrawLists.ShadowLists.find(key);
    if (it == m_DrawLists.ShadowLists.end() || it->second.Spots[candidate].Indices.empty())
        return nullptr;
    return &it->second.Spots[candidate];
}

bool SceneRenderer::HasRiggedSpotCasters(uint32_t candidate) const
{
    for (const auto& [key, entry] : m_DrawLists.Shadow)
        if (entry.IsRigged && SpotCasterList(key, candidate))
            return true;
    return false;
}

// Static and non-rigged dynamic casters draw what the candidate's spot list holds; rigged casters that reach
// the candidate draw their whole camera run (their bone matrices follow that run).
void SceneRenderer::DrawSpotCasters(uint32_t candidate, bool rigged)
{
    const SceneRendererResources& r = m_Resources;
    if (rigged) {
        for (const auto& [key, entry] : m_DrawLists.Shadow) {
            if (!entry.IsRigged || !SpotCasterList(key, candidate))
                continue;
            const InstanceList& run = Require(m_DrawLists.InstanceLists, key, "instance list");
            MeshDrawParams params = RunOf(entry.MeshSource, entry.SubmeshIndex, run.Offset, uint32_t(run.Indices.size()));
            AddBones(params, Require(m_DrawLists.BoneBlocks, key, "bone block"));
            Renderer::RenderMeshWithMaterial(r.CommandBuffer, r.SpotShadowAnimPipeline, params, r.SpotShadowMaterial, candidate);
        }
        return;
    }
    auto draw = [&](const DrawKey& key, const Ref<MeshSource>& source, uint32_t submesh) {
        if (const InstanceList* list = SpotCasterList(key, candidate))
            Renderer::RenderMeshWithMaterial(r.CommandBuffer, r.SpotShadowPipeline,
                                             RunOf(source, submesh, list->Offset, uint32_t(list->Indices.size())),
                                             r.SpotShadowMaterial, candidate);
    };
    for (const auto& [key, entry] : m_DrawLists.StaticShadow)
        draw(key, entry.MeshSource, entry.SubmeshIndex);
    for (const auto& [key, entry] : m_DrawLists.Shadow)
        if (!entry.IsRigged)
            draw(key, entry.MeshSource, entry.SubmeshIndex);
}

void SceneRenderer::DrawDepthOnly(bool rigged)
{
    const SceneRendererResources& r = m_Resources;
    auto cameraRun = [&](const DrawKey& key, const Ref<MeshSource>& source, uint32_t submesh, uint32_t count) {
        return RunOf(source, submesh, Require(m_DrawLists.InstanceLists, key, "instance list").Offset, count);
    };
    if (!rigged) {
        OrderedRequire instanceLists(m_DrawLists.InstanceLists, "instance list");
        for (const auto& [key, entry] : m_DrawLists.StaticOpaque)
            Renderer::RenderMeshWithMaterial(r.CommandBuffer, r.PreDepthPipeline,
                                             RunOf(entry.MeshSource, entry.SubmeshIndex, instanceLists(key).Offset, entry.InstanceCount),
                                             r.PreDepthMaterial, CameraLayer);
        for (const auto& [key, entry] : m_DrawLists.Opaque)
            if (!entry.IsRigged)
                Renderer::RenderMeshWithMaterial(r.CommandBuffer, r.PreDepthPipeline,
                                                 cameraRun(key, entry.MeshSource, entry.SubmeshIndex, entry.InstanceCount),
                                                 r.PreDepthMaterial, CameraLayer);
        return;
    }
    for (const auto& [key, entry] : m_DrawLists.Opaque) {
        if (!entry.IsRigged)
            continue;
        MeshDrawParams params = cameraRun(key, entry.MeshSource, entry.SubmeshIndex, entry.InstanceCount);
        AddBones(params, Require(m_DrawLists.BoneBlocks, key, "bone block"));
        Renderer::RenderMeshWithMaterial(r.CommandBuffer, r.PreDepthAnimPipeline, params, r.PreDepthMaterial, CameraLayer);
    }
}

void SceneRenderer::DrawSelected(bool rigged)
{
    const SceneRendererResources& r = m_Resources;
    const Ref<Pipeline>& pipeline = rigged ? r.SelectedGeometryAnimPipeline : r.SelectedGeometryPipeline;
    if (!rigged)
        for (const auto& [key, entry] : m_DrawLists.StaticSelected) {
            const InstanceList& run = Require(m_DrawLists.InstanceLists, key, "instance list");
            Renderer::RenderMeshWithMaterial(r.CommandBuffer, pipeline,
                                             RunOf(entry.MeshSource, entry.SubmeshIndex, run.Offset, entry.InstanceCount),
                                             r.SelectedGeometryMaterial, CameraLayer);
        }
    for (const auto& [key, entry] : m_DrawLists.Selected) {
        if (entry.IsRigged != rigged)
            continue;
        const InstanceList& run = Require(m_DrawLists.InstanceLists, key, "instance list");
        MeshDrawParams params = RunOf(entry.MeshSource, entry.SubmeshIndex, run.Offset + entry.InstanceOffset, entry.InstanceCount);
        if (rigged)
            AddBones(params, Require(m_DrawLists.BoneBlocks, key, "bone block"), entry.InstanceOffset);
        Renderer::RenderMeshWithMaterial(r.CommandBuffer, pipeline, params, r.SelectedGeometryMaterial, CameraLayer);
    }
}

void SceneRenderer::DrawGeometry(GeometrySweep sweep)
{
    const SceneRendererResources& r = m_Resources;
    OrderedRequire instanceLists(m_DrawLists.InstanceLists, "instance list");
    auto draw = [&](const DrawKey& key, const auto& entry, const Ref<MaterialTable>& ownTable, const Ref<Pipeline>& pipeline,
                    bool rigged) {
        MeshDrawParams params = RunOf(entry.MeshSource, entry.SubmeshIndex, instanceLists(key).Offset, entry.InstanceCount);
        params.MaterialTable = entry.MaterialTable ? entry.MaterialTable : ownTable;
        if (rigged)
            AddBones(params, Require(m_DrawLists.BoneBlocks, key, "bone block"));
        Renderer::RenderMesh(r.CommandBuffer, pipeline, params);
    };
    if (sweep == GeometrySweep::Static) {
        for (const auto& [key, entry] : m_DrawLists.StaticOpaque)
            draw(key, entry, entry.Mesh->GetMaterials(), r.GeometryPipeline, false);
        return;
    }
    const bool rigged = sweep == GeometrySweep::Rigged;
    for (const auto& [key, entry] : m_DrawLists.Opaque)
        if (entry.IsRigged == rigged)
            draw(key, entry, entry.Mesh->GetMaterials(), rigged ? r.GeometryAnimPipeline : r.GeometryPipeline, rigged);
}

} // namespace Tovin
