/*
 * Records mesh, geometry and quad draws as deferred lambdas that capture their arguments by value.
 * When a lambda runs, it fills the command buffer's graphics state with geometry and the
 * material's binding set, commits that state, sets the push constants and issues an indexed draw.
 * The state outlives a single draw, so each one replaces the vertex and index buffers but keeps
 * the framebuffer, the pipeline and the other binding sets it finds. The mesh paths also look up
 * the submesh, and where needed its material, at that later time.
 */
#include <array>
#include <cstring>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/VertexBuffer.h"

// The draw commands. Bodies run on the render thread; the pipeline comes from the pass, so the pipeline
// arguments are only kept alive. A pass whose framebuffer has no GPU object left none in the state: its draws
// are skipped.
namespace Tovin {

namespace {
    void BindGeometry(rhi::GraphicsState& state, rhi::IBuffer* vertices, rhi::IBuffer* boneInfluences, rhi::IBuffer* indices)
    {
        // The list still holds the previous draw's buffers; without the clear, a bone influence
        // buffer from a skinned mesh would stay bound for the next draw.
        state.vertexBuffers.clear();
        state.vertexBuffers.push_back({ vertices, 0, 0 });
        if (boneInfluences)
            state.vertexBuffers.push_back({ boneInfluences, 1, 0 });
        state.indexBuffer = { indices, rhi::Format::R32_UINT, 0 };
    }

    // The material's set-0 binding set in entry 0; with growEmpty an empty list gets one entry first.
    void BindMaterial(rhi::GraphicsState& state, Material& material, bool growEmpty)
    {
        // Prepare comes first so that the binding set fetched next reflects it. The set is chosen
        // by the render thread's current frame index.
        material.Prepare();
        rhi::IBindingSet* set = material.GetBindingSet(Renderer::RT_GetCurrentFrameIndex());
        // Without a set for this frame, entry 0 keeps what it held and the draw still goes ahead.
        if (!set)
            return;
        if (state.bindings.empty()) {
            if (!growEmpty)
                return;
            state.bindings.resize(1);
        }
        // Only entry 0 belongs to the material; the entries after it are left as they were.
        state.bindings[0] = set;
    }

    // The material's uniforms, then the draw's words over the first 16 bytes.
    template <typename Fn>
    void WithMeshPushBlock(const Material& material, const MeshDrawParams& params, const uint32_t* passValue, Fn&& push)
    {
        const Buffer& uniforms = material.GetUniformStorageBuffer();
        // The block is never smaller than the four draw words. Uniforms of 8 bytes give a 16-byte
        // block with a zeroed tail; uniforms of 80 bytes give an 80-byte block on the heap.
        const size_t size = uniforms.Size > 16 ? size_t(uniforms.Size) : 16;
        std::array<uint8_t, 16> small {};
        std::vector<uint8_t> large;
        uint8_t* block = small.data();
        if (size > 16) {
            large.resize(size);
            block = large.data();
        }
        if (uniforms.Data)
            std::memcpy(block, uniforms.Data, size_t(uniforms.Size));
        // The draw's words go in after the uniforms because they share the first 16 bytes and must
        // win. Words that are not written keep the uniform bytes: 4 to 7 without a pass value, 8
        // to 15 for a mesh that is not skinned.
        std::memcpy(block, &params.TransformOffset, 4);
        if (passValue)
            std::memcpy(block + 4, passValue, 4);
        if (params.IsSkinned) {
            std::memcpy(block + 8, &params.SkinningWord2, 4);
            std::memcpy(block + 12, &params.SkinningWord3, 4);
        }
        // The block is local to this function, so the callback has to use the bytes before it
        // returns.
        push(block, size);
    }

    const Submesh* FindSubmesh(const MeshDrawParams& params)
    {
        // MeshSource is dereferenced unchecked and must be set. The result points into the
        // source's own vector and is valid only while that vector is unchanged.
        const std::vector<Submesh>& submeshes = params.MeshSource->GetSubmeshes();
        if (params.SubmeshIndex < submeshes.size())
            return &submeshes[params.SubmeshIndex];
        TV_CORE_ERROR_TAG("Renderer", "Renderer::RenderMesh - submesh {0} out of range ({1})", params.SubmeshIndex, submeshes.size());
        return nullptr;
    }

    // The material the table (or else the source) names for the submesh; null with an error when it is not loaded.
    Ref<Material> ResolveMaterial(const MeshDrawParams& params, const Submesh& submesh)
    {
        // The handle stays 0 when neither the table nor the source covers the material index; the
        // lookup result below then decides whether there is a material.
        AssetHandle handle = 0;
        if (params.MaterialTable && params.MaterialTable->HasMaterial(submesh.MaterialIndex))
            handle = params.MaterialTable->GetMaterial(submesh.MaterialIndex);
        else if (submesh.MaterialIndex < params.MeshSource->GetMaterials().size())
            handle = params.MeshSource->GetMaterials()[submesh.MaterialIndex];
        // Fetched as a plain Asset so that its type can be tested before the unchecked cast at the
        // end.
        Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
        if (!asset || asset->GetAssetType() != AssetType::Material) {
            TV_CORE_ERROR_TAG("Renderer", "Renderer::RenderMesh - material {0} of submesh {1} is not loaded", uint64_t(handle),
                              params.SubmeshIndex);
            return nullptr;
        }
        return asset.UncheckedAs<MaterialAsset>()->GetMaterial();
    }

    void DrawMesh(RenderCommandBuffer& commandBuffer, const MeshDrawParams& params, const Submesh& submesh, Material& material,
                  const uint32_t* passValue)
    {
        rhi::GraphicsState& state = commandBuffer.GetGraphicsState();
        if (!state.framebuffer || !state.pipeline) // a pipeline that could not be made said so when it was made
            return;
        const MeshSource& source = *params.MeshSource;
        // Turns a missing buffer into a null handle. A skinned mesh without bone influences
        // therefore binds just its vertex buffer.
        const auto handleOf = [](const auto& buffer) { return buffer ? buffer->GetHandle().Get() : nullptr; };
        BindGeometry(state, handleOf(source.GetVertexBuffer()), params.IsSkinned ? handleOf(source.GetBoneInfluenceBuffer()) : nullptr,
                     handleOf(source.GetIndexBuffer()));
        BindMaterial(state, material, false);
        // The bindings have to be in the state before it is committed, and the push constants
        // follow because they apply to the pipeline that the commit makes current.
        commandBuffer.RT_SetGraphicsState();
        rhi::ICommandList* list = commandBuffer.GetActiveCommandList();
        WithMeshPushBlock(material, params, passValue, [&](const uint8_t* block, size_t size) { list->setPushConstants(block, size); });
        rhi::DrawArguments args;
        // For an indexed draw this field carries the number of indices. BaseVertex is added to
        // every index read, so submeshes can share one vertex buffer with indices that start at 0.
        args.vertexCount = submesh.IndexCount;
        args.instanceCount = params.InstanceCount;
        args.startIndexLocation = submesh.BaseIndex;
        args.startVertexLocation = submesh.BaseVertex;
        list->drawIndexed(args);
        // Reached only when the draw was issued, so meshes skipped above do not enter the count.
        Renderer::RT_CountDrawCall(params.InstanceCount);
    }

    // The quad draws' common body: the renderer's quad, the material's set, then the push block.
    void DrawQuad(RenderCommandBuffer& commandBuffer, Material& material, bool growEmpty, const void* push, size_t pushSize)
    {
        rhi::GraphicsState& state = commandBuffer.GetGraphicsState();
        if (!state.framebuffer || !state.pipeline) // a pipeline that could not be made said so when it was made
            return;
        Ref<VertexBuffer> vertices = Renderer::GetQuadVertexBuffer();
        Ref<IndexBuffer> indices = Renderer::GetQuadIndexBuffer();
        BindGeometry(state, vertices->GetHandle().Get(), nullptr, indices->GetHandle().Get());
        BindMaterial(state, material, growEmpty);
        commandBuffer.RT_SetGraphicsState();
        rhi::ICommandList* list = commandBuffer.GetActiveCommandList();
        // Without push data the call is left out and the draw goes on.
        if (push)
            list->setPushConstants(push, pushSize);
        rhi::DrawArguments args;
        args.vertexCount = indices->GetCount();
        list->drawIndexed(args);
    }

    // The quad with the material's uniforms as its push constants; nothing without a material.
    void SubmitMaterialQuad(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline, const Ref<Material>& material,
                            bool growEmpty)
    {
        TV_CORE_VERIFY(commandBuffer);
        TV_CORE_VERIFY(pipeline);
        // The material reference is captured by value, which keeps it alive until the lambda has
        // run.
        Renderer::Submit([commandBuffer, material, growEmpty]() {
            if (!material)
                return;
            // Read when the lambda runs, so the draw sees the uniforms as they are then, not as
            // they were at submission.
            const Buffer& uniforms = material->GetUniformStorageBuffer();
            DrawQuad(*commandBuffer, *material, growEmpty, uniforms.Data, size_t(uniforms.Size));
        });
    }
}

void Renderer::RenderMesh(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline, const MeshDrawParams& params)
{
    // The params are copied because the caller's record may be gone by the time this runs.
    Submit([commandBuffer, pipeline, params]() {
        const Submesh* submesh = FindSubmesh(params);
        if (!submesh)
            return;
        // The null pass value leaves bytes 4 to 7 of the push block to the material's uniforms.
        if (Ref<Material> material = ResolveMaterial(params, *submesh))
            DrawMesh(*commandBuffer, params, *submesh, *material, nullptr);
    });
}

void Renderer::RenderMeshWithMaterial(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline,
                                      const MeshDrawParams& params, const Ref<Material>& material, uint32_t passValue)
{
    // The pass value is a copy held by the lambda, so the address handed to DrawMesh stays valid
    // for the whole draw. The material is dereferenced without a test and must not be null.
    Submit([commandBuffer, pipeline, params, material, passValue]() {
        if (const Submesh* submesh = FindSubmesh(params))
            DrawMesh(*commandBuffer, params, *submesh, *material, &passValue);
    });
}

void Renderer::DrawGeometry(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline, const Ref<Material>& material,
                            const Ref<VertexBuffer>& vertexBuffer, const Ref<IndexBuffer>& indexBuffer, const glm::mat4& transform,
                            uint32_t indexCount)
{
    Submit([commandBuffer, pipeline, material, vertexBuffer, indexBuffer, transform, indexCount]() {
        rhi::GraphicsState& state = commandBuffer->GetGraphicsState();
        if (!state.framebuffer || !state.pipeline) // a pipeline that could not be made said so when it was made
            return;
        BindGeometry(state, vertexBuffer->GetHandle().Get(), nullptr, indexBuffer->GetHandle().Get());
        BindMaterial(state, *material, false);
        commandBuffer->RT_SetGraphicsState();
        rhi::ICommandList* list = commandBuffer->GetActiveCommandList();
        // The push constants are the 64 bytes of the matrix alone; unlike the mesh and quad draws,
        // this one does not push the material's uniforms.
        list->setPushConstants(&transform, sizeof(transform));
        rhi::DrawArguments args;
        // The caller's count decides how much is drawn, so it must not exceed what the index
        // buffer holds.
        args.vertexCount = indexCount;
        list->drawIndexed(args);
    });
}

void Renderer::DrawQuadWithMaterial(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline,
                                    const Ref<Material>& material, const glm::mat4&)
{
    // An empty binding list stays empty here, so the material's set is bound only if the state
    // already has an entry 0.
    SubmitMaterialQuad(commandBuffer, pipeline, material, false);
}

void Renderer::SubmitFullscreenQuad(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline,
                                    const Ref<Material>& material)
{
    // Unlike DrawQuadWithMaterial, this makes entry 0 when the binding list is empty, so the
    // material's set is bound even if the pass brought none.
    SubmitMaterialQuad(commandBuffer, pipeline, material, true);
}

void Renderer::SubmitFullscreenQuadWithPushBuffers(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline,
                                                   const Ref<Material>& material, Buffer first, Buffer second)
{
    TV_CORE_VERIFY(commandBuffer);
    TV_CORE_VERIFY(pipeline);
    // One block, first then second, made at submission; released after the draw or when nothing is drawn.
    Buffer block;
    // A size counts only together with data, so a buffer with a size but a null pointer adds
    // nothing and is never copied from.
    const uint64_t firstSize = first.Data ? first.Size : 0;
    const uint64_t secondSize = second.Data ? second.Size : 0;
    if (firstSize + secondSize > 0) {
        // The bytes are copied before this function returns, so the caller may reuse or free both
        // inputs at once. With 64 and 16 bytes the block is 80 long and the second part starts at
        // offset 64.
        block.Allocate(firstSize + secondSize);
        if (firstSize)
            std::memcpy(block.Data, first.Data, firstSize);
        if (secondSize)
            std::memcpy(block.Data + firstSize, second.Data, secondSize);
    }
    // The lambda is mutable so that Release can change its captured block. The release sits
    // outside the material test because both outcomes have to free the memory.
    Submit([commandBuffer, pipeline, material, block]() mutable {
        if (material)
            DrawQuad(*commandBuffer, *material, true, block.Data, size_t(block.Size));
        block.Release();
    });
}

} // namespace Tovin
