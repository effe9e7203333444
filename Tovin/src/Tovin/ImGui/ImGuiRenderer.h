#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/Binding.h"
#include "Tovin/RHI/Buffer.h"
#include "Tovin/RHI/CommandList.h"
#include "Tovin/RHI/Pipeline.h"
#include "Tovin/RHI/Texture.h"

struct ImDrawData;
struct ImDrawVert;

namespace Tovin {

class RenderCommandBuffer;
class Shader;
class SwapChain;

// Draws ImGui's draw data with the "ImGui" shader: one vertex and one index buffer that only grow, one
// pipeline per target framebuffer, and a binding set per texture kept while draws use it. Texture
// identifiers below 512 are persistent (1 is the font atlas, 0 stands for it too); the others name a
// texture of the current frame: (generation << 32) | (512 + index). Render thread (Init also on the main
// thread while the render thread is idle).
class ImGuiRenderer {
public:
    static constexpr uint32_t FirstFrameTextureID = 512;

    ImGuiRenderer();
    ~ImGuiRenderer();
    ImGuiRenderer(const ImGuiRenderer&) = delete;
    ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;

    // False when no sampler could be made; the backend flags are then not declared.
    bool Init();
    void Shutdown();
    // Declares what the renderer supports to ImGui (16-bit indices, vertex offsets).
    void SetBackendFlags();

    // Onto the swap chain's current image; nothing without one.
    bool RenderDrawData(ImDrawData* drawData, SwapChain* swapChain);
    // Into the framebuffer's colour attachment 0, cleared to opaque black first; false when the geometry
    // buffers could not be made (the frame is not drawn).
    bool RenderToFramebuffer(ImDrawData* drawData, rhi::IFramebuffer* framebuffer, rhi::Object waitSemaphore = {});

    // Persistent textures keep their identifier; a registered texture can be replaced in place.
    uint64_t RegisterTexture(rhi::ITexture* texture, rhi::TextureSubresourceSet subresources = rhi::AllSubresourceSet);
    void ReplaceTexture(uint64_t id, rhi::ITexture* texture);
    // A new frame registry: identifiers of the previous frame no longer resolve.
    static void BeginTextureFrame();
    // The identifier of the texture in this frame; the same texture and range give the same one.
    static uint64_t GetFrameTextureID(rhi::ITexture* texture, rhi::TextureSubresourceSet subresources = rhi::AllSubresourceSet,
                                      bool flag0 = false, bool flag1 = false);
    // The texture an identifier names; null when there is none.
    rhi::ITexture* ResolveTexture(uint64_t id, bool* flag0 = nullptr, bool* flag1 = nullptr) const;

    uint64_t GetVertexBufferSize() const { return m_VertexBuffer ? m_VertexBuffer->getDesc().byteSize : 0; }
    uint64_t GetIndexBufferSize() const { return m_IndexBuffer ? m_IndexBuffer->getDesc().byteSize : 0; }
    size_t GetBindingSetCacheSize() const { return m_BindingSets.size(); }

    // Writes every list's vertices and indices, one after the other, into the geometry buffers (grown when
    // short); false when a buffer could not be made or the totals do not cover the lists.
    bool UpdateGeometry(rhi::ICommandList& list, ImDrawData* drawData);

private:
    bool EnsureBuffer(rhi::BufferHandle& buffer, uint64_t required, uint64_t newSize, bool isIndex);
    void UpdateTextures(rhi::ICommandList& list);
    rhi::IBindingSet* GetTextureBindingSet(rhi::ITexture* texture);
    rhi::IGraphicsPipeline* GetPipeline(rhi::IFramebuffer* framebuffer);

    struct CachedBindingSet {
        rhi::BindingSetHandle Set;
        uint64_t LastUsedFrame = 0;
    };

    Ref<Shader> m_Shader;
    Ref<RenderCommandBuffer> m_CommandBuffer;
    rhi::SamplerHandle m_Sampler;
    rhi::InputLayoutHandle m_InputLayout;
    rhi::BindingLayoutHandle m_BindingLayout;
    rhi::GraphicsPipelineDesc m_PipelineDesc;
    rhi::BufferHandle m_VertexBuffer;
    rhi::BufferHandle m_IndexBuffer;
    std::vector<uint8_t> m_VertexStaging;
    std::vector<uint8_t> m_IndexStaging;
    std::unordered_map<rhi::IFramebuffer*, rhi::GraphicsPipelineHandle> m_Pipelines;
    std::unordered_map<rhi::ITexture*, CachedBindingSet> m_BindingSets;
    std::vector<rhi::TextureHandle> m_Persistent; // by identifier; 0 is unused
    rhi::TextureHandle m_FontAtlas;
    uint64_t m_FrameCounter = 0;
};

} // namespace Tovin
