#include "Tovin/Renderer/SceneRenderer.h"

#include <memory>
#include <utility>

#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"

// The mesh draws of the passes: one instanced draw per list entry, its instances read through the object
// indexes the upload laid out (DrawLists.h). A queued renderer records each sweep as one render command
// that issues the draws on the render thread over the lists the flush hands over, so the main thread pays
// for neither a command per draw nor freeing the frame's lists.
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

// The key's spot list of the candidate when it holds any caster.
const InstanceList* SpotCasterListOf(const SceneDrawLists& lists, const DrawKey& key, uint32_t candidate)
{
    const auto it = lists.ShadowLists.find(key);
    if (it == lists.ShadowLists.end() || it->second.Spots[candidate].Indices.empty())
        return nullptr;
    return &it->second.Spots[candidate];
}

// What a sweep draws with, held by value: the sweep may run on the render thread after the owner changed
// its resources.
struct SweepTarget {
    Ref<RenderCommandBuffer> CommandBuffer;
    Ref<Tovin::Pipeline> Pipeline;
    Ref<Tovin::Material> Material;
    uint32_t Layer = CameraLayer;

    void Draw(const MeshDrawParams& params) const
    {
        Renderer::RenderMeshWithMaterial(CommandBuffer, Pipeline, params, Material, Layer);
    }
};

// Draw calls made inside it run at once on the calling thread; the caller's own setting comes back after.
class InlineDraws {
public:
    InlineDraws() : m_WasInline(RendererDetail::t_InlineSubmission) { Renderer::BeginInlineSubmission(); }
    ~InlineDraws()
    {
        if (!m_WasInline)
            Renderer::EndInlineSubmission();
    }
    InlineDraws(const InlineDraws&) = delete;
    InlineDraws& operator=(const InlineDraws&) = delete;

private:
    bool m_WasInline;
};

// Runs sweep over the frame's lists: at once while submissions run inline, else as one render command over
// passLists, which the flush fills with this frame's lists before the command can run (ResetFrame).
template <typename Sweep>
void SubmitSweep(const SceneDrawLists& lists, std::shared_ptr<SceneDrawLists>& passLists, Sweep&& sweep)
{
    if (RendererDetail::t_InlineSubmission) {
        sweep(lists);
        return;
    }
    if (!passLists)
        passLists = std::make_shared<SceneDrawLists>();
    Renderer::Submit([handedOver = passLists, sweep = std::forward<Sweep>(sweep)]() {
        InlineDraws scope;
        sweep(*handedOver);
    });
}

} // namespace

// Static and non-rigged dynamic casters draw the instances their cascade list holds; rigged casters draw their
// whole camera run, whose bone matrices are laid out per instance of that run.
void SceneRenderer::DrawCascadeCasters(uint32_t cascade, bool rigged)
{
    const SceneRendererResources& r = m_Resources;
    const SweepTarget target{r.CommandBuffer, rigged ? r.DirShadowAnimPipelines[cascade] : r.DirShadowPipelines[cascade],
                             r.DirShadowMaterial, cascade};
    if (!rigged) {
        SubmitSweep(m_DrawLists, m_PassLists, [target, cascade](const SceneDrawLists& lists) {
            OrderedRequire shadowLists(lists.ShadowLists, "shadow lists");
            auto drawList = [&](auto& records, const DrawKey& key, const Ref<MeshSource>& source, uint32_t submesh) {
                const InstanceList& list = records(key).Cascades[cascade];
                if (!list.Indices.empty())
                    target.Draw(RunOf(source, submesh, list.Offset, uint32_t(list.Indices.size())));
            };
            for (const auto& [key, entry] : lists.StaticShadow)
                drawList(shadowLists, key, entry.MeshSource, entry.SubmeshIndex);
            OrderedRequire dynamicShadowLists(lists.ShadowLists, "shadow lists");
            for (const auto& [key, entry] : lists.Shadow)
                if (!entry.IsRigged)
                    drawList(dynamicShadowLists, key, entry.MeshSource, entry.SubmeshIndex);
        });
        return;
    }
    SubmitSweep(m_DrawLists, m_PassLists, [target](const SceneDrawLists& lists) {
        for (const auto& [key, entry] : lists.Shadow) {
            if (!entry.IsRigged)
                continue;
            const InstanceList& run = Require(lists.InstanceLists, key, "instance list");
            MeshDrawParams params = RunOf(entry.MeshSource, entry.SubmeshIndex, run.Offset, uint32_t(run.Indices.size()));
            AddBones(params, Require(lists.BoneBlocks, key, "bone block"));
            target.Draw(params);
        }
    });
}

const InstanceList* SceneRenderer::SpotCasterList(const DrawKey& key, uint32_t candidate) const
{
    return SpotCasterListOf(m_DrawLists, key, candidate);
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
    const SweepTarget target{r.CommandBuffer, rigged ? r.SpotShadowAnimPipeline : r.SpotShadowPipeline, r.SpotShadowMaterial,
                             candidate};
    if (rigged) {
        SubmitSweep(m_DrawLists, m_PassLists, [target, candidate](const SceneDrawLists& lists) {
            for (const auto& [key, entry] : lists.Shadow) {
                if (!entry.IsRigged || !SpotCasterListOf(lists, key, candidate))
                    continue;
                const InstanceList& run = Require(lists.InstanceLists, key, "instance list");
                MeshDrawParams params = RunOf(entry.MeshSource, entry.SubmeshIndex, run.Offset, uint32_t(run.Indices.size()));
                AddBones(params, Require(lists.BoneBlocks, key, "bone block"));
                target.Draw(params);
            }
        });
        return;
    }
    SubmitSweep(m_DrawLists, m_PassLists, [target, candidate](const SceneDrawLists& lists) {
        auto draw = [&](const DrawKey& key, const Ref<MeshSource>& source, uint32_t submesh) {
            if (const InstanceList* list = SpotCasterListOf(lists, key, candidate))
                target.Draw(RunOf(source, submesh, list->Offset, uint32_t(list->Indices.size())));
        };
        for (const auto& [key, entry] : lists.StaticShadow)
            draw(key, entry.MeshSource, entry.SubmeshIndex);
        for (const auto& [key, entry] : lists.Shadow)
            if (!entry.IsRigged)
                draw(key, entry.MeshSource, entry.SubmeshIndex);
    });
}

void SceneRenderer::DrawDepthOnly(bool rigged)
{
    const SceneRendererResources& r = m_Resources;
    const SweepTarget target{r.CommandBuffer, rigged ? r.PreDepthAnimPipeline : r.PreDepthPipeline, r.PreDepthMaterial};
    if (!rigged) {
        SubmitSweep(m_DrawLists, m_PassLists, [target](const SceneDrawLists& lists) {
            OrderedRequire instanceLists(lists.InstanceLists, "instance list");
            for (const auto& [key, entry] : lists.StaticOpaque)
                target.Draw(RunOf(entry.MeshSource, entry.SubmeshIndex, instanceLists(key).Offset, entry.InstanceCount));
            OrderedRequire dynamicInstanceLists(lists.InstanceLists, "instance list");
            for (const auto& [key, entry] : lists.Opaque)
                if (!entry.IsRigged)
                    target.Draw(RunOf(entry.MeshSource, entry.SubmeshIndex, dynamicInstanceLists(key).Offset, entry.InstanceCount));
        });
        return;
    }
    SubmitSweep(m_DrawLists, m_PassLists, [target](const SceneDrawLists& lists) {
        for (const auto& [key, entry] : lists.Opaque) {
            if (!entry.IsRigged)
                continue;
            MeshDrawParams params = RunOf(entry.MeshSource, entry.SubmeshIndex,
                                          Require(lists.InstanceLists, key, "instance list").Offset, entry.InstanceCount);
            AddBones(params, Require(lists.BoneBlocks, key, "bone block"));
            target.Draw(params);
        }
    });
}

void SceneRenderer::DrawSelected(bool rigged)
{
    const SceneRendererResources& r = m_Resources;
    const SweepTarget target{r.CommandBuffer, rigged ? r.SelectedGeometryAnimPipeline : r.SelectedGeometryPipeline,
                             r.SelectedGeometryMaterial};
    SubmitSweep(m_DrawLists, m_PassLists, [target, rigged](const SceneDrawLists& lists) {
        if (!rigged)
            for (const auto& [key, entry] : lists.StaticSelected) {
                const InstanceList& run = Require(lists.InstanceLists, key, "instance list");
                target.Draw(RunOf(entry.MeshSource, entry.SubmeshIndex, run.Offset, entry.InstanceCount));
            }
        for (const auto& [key, entry] : lists.Selected) {
            if (entry.IsRigged != rigged)
                continue;
            const InstanceList& run = Require(lists.InstanceLists, key, "instance list");
            MeshDrawParams params = RunOf(entry.MeshSource, entry.SubmeshIndex, run.Offset + entry.InstanceOffset, entry.InstanceCount);
            if (rigged)
                AddBones(params, Require(lists.BoneBlocks, key, "bone block"), entry.InstanceOffset);
            target.Draw(params);
        }
    });
}

void SceneRenderer::DrawGeometry(GeometrySweep sweep)
{
    const SceneRendererResources& r = m_Resources;
    const bool rigged = sweep == GeometrySweep::Rigged;
    const Ref<Pipeline> pipeline = rigged ? r.GeometryAnimPipeline : r.GeometryPipeline;
    SubmitSweep(m_DrawLists, m_PassLists, [commandBuffer = r.CommandBuffer, pipeline, sweep, rigged](const SceneDrawLists& lists) {
        OrderedRequire instanceLists(lists.InstanceLists, "instance list");
        auto draw = [&](const DrawKey& key, const auto& entry) {
            MeshDrawParams params = RunOf(entry.MeshSource, entry.SubmeshIndex, instanceLists(key).Offset, entry.InstanceCount);
            params.MaterialTable = entry.MaterialTable ? entry.MaterialTable : entry.Mesh->GetMaterials();
            if (rigged)
                AddBones(params, Require(lists.BoneBlocks, key, "bone block"));
            Renderer::RenderMesh(commandBuffer, pipeline, params);
        };
        if (sweep == GeometrySweep::Static) {
            for (const auto& [key, entry] : lists.StaticOpaque)
                draw(key, entry);
            return;
        }
        for (const auto& [key, entry] : lists.Opaque)
            if (entry.IsRigged == rigged)
                draw(key, entry);
    });
}

} // namespace Tovin
