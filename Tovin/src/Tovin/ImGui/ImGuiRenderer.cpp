/*
 * Turns ImGui's draw data into indexed draws on a framebuffer and maps ImGui's texture identifiers
 * to textures. Init prepares the shader, sampler, command buffer and pipeline description. In each
 * frame BeginTextureFrame must come first, then UI code takes identifiers from GetFrameTextureID,
 * and RenderToFramebuffer resolves them while it records; a further BeginTextureFrame in between
 * would make them stale. RenderToFramebuffer uploads the font atlas if needed, copies all geometry
 * into two shared buffers, then issues one draw for each visible command. Persistent textures
 * belong to one renderer, while the frame registry is shared by all of them.
 */
#include "Tovin/ImGui/ImGuiRenderer.h"

#include <algorithm>
#include <cstring>

#include <imgui.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/CommandList.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/RHI/Framebuffer.h"
#include "Tovin/RHI/Sampler.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/SwapChain.h"
#include "Tovin/Renderer/VulkanShader.h"

namespace Tovin {

namespace {
    constexpr uint32_t kVertexSize = sizeof(ImDrawVert); // 20: position, texture coordinate, packed colour
    constexpr uint32_t kIndexSize = sizeof(ImDrawIdx);   // 16-bit indices
    constexpr uint64_t kHeadroom = 5000;                 // elements added whenever a buffer grows
    constexpr uint64_t kFontAtlasID = 1;
    static_assert(kVertexSize == 20 && kIndexSize == 2);

    struct FrameEntry {
        // A raw pointer that holds no reference: the caller must keep the texture alive until the
        // frame has been drawn.
        rhi::ITexture* Texture;
        rhi::TextureSubresourceSet Subresources;
        bool Flag0;
        bool Flag1;
    };
    // The frame registry, shared by every renderer of the process (the images of one ImGui frame).
    struct FrameRegistry {
        // Forms the upper 32 bits of a frame identifier, so that one kept from an earlier frame no
        // longer matches.
        uint64_t Generation = 1;
        std::vector<FrameEntry> Entries;
        std::map<std::tuple<rhi::ITexture*, uint32_t, uint32_t, uint32_t, uint32_t>, uint64_t> Lookup;
    };
    FrameRegistry& Frames()
    {
        // Made on first use and accessed without a lock, so the frame functions must not run on
        // two threads at once.
        static FrameRegistry s_Registry;
        return s_Registry;
    }

    // The push constants: scale, translate and the flags word.
    struct PushBlock {
        // Two float pairs and one word, 20 bytes in all; order and size must agree with the block
        // the shader declares.
        float Scale[2];
        float Translate[2];
        uint32_t Flags;
    };
}

ImGuiRenderer::ImGuiRenderer() = default;

ImGuiRenderer::~ImGuiRenderer() = default;

bool ImGuiRenderer::Init()
{
    rhi::IDevice* device = Renderer::GetDevice();
    // Without a device no command buffer is made, and RenderToFramebuffer then returns false.
    if (!device)
        return false;
    m_Shader = Renderer::GetShaderLibrary()->Get("ImGui");
    m_CommandBuffer = RenderCommandBuffer::Create(0, "ImGui");
    rhi::SamplerDesc sampler;
    sampler.setAllFilters(true);
    sampler.addressU = sampler.addressV = sampler.addressW = rhi::SamplerAddressMode::Wrap;
    m_Sampler = device->createSampler(sampler);
    if (!m_Sampler)
        return false;

    Ref<VulkanShader> shader = m_Shader.As<VulkanShader>();
    TV_CORE_VERIFY(shader && !shader->GetBindingLayouts().empty(), "The ImGui shader has no binding layout");
    // Pipelines and binding sets are both made from this layout, which is what lets them be used
    // together.
    m_BindingLayout = shader->GetBindingLayouts()[0];
    // The offsets 0, 8 and 16 follow ImDrawVert, and the stride is its full 20 bytes. The
    // static_assert above stops the build if a changed ImGui configuration alters that size.
    const rhi::VertexAttributeDesc attributes[] = {
        { "a_Position", rhi::Format::RG32_FLOAT, 1, 0, 0, kVertexSize, false },
        { "a_TexCoord", rhi::Format::RG32_FLOAT, 1, 0, 8, kVertexSize, false },
        { "a_Color", rhi::Format::RGBA8_UNORM, 1, 0, 16, kVertexSize, false },
    };
    m_PipelineDesc = {};
    m_PipelineDesc.VS = shader->GetShaderHandle(rhi::ShaderType::Vertex);
    m_PipelineDesc.PS = shader->GetShaderHandle(rhi::ShaderType::Pixel);
    m_InputLayout = device->createInputLayout(attributes, 3, m_PipelineDesc.VS.Get());
    m_PipelineDesc.inputLayout = m_InputLayout;
    m_PipelineDesc.bindingLayouts.push_back(m_BindingLayout);
    m_PipelineDesc.primType = rhi::PrimitiveType::TriangleList;
    // ImGui does not promise one winding for its triangles, so culling could drop some of them.
    m_PipelineDesc.renderState.rasterState.cullMode = rhi::RasterCullMode::None;
    m_PipelineDesc.renderState.rasterState.scissorEnable = true;
    // Order alone decides what lies on top: later commands cover earlier ones.
    m_PipelineDesc.renderState.depthStencilState.depthTestEnable = false;
    m_PipelineDesc.renderState.depthStencilState.depthWriteEnable = false;
    rhi::BlendState::RenderTarget& blend = m_PipelineDesc.renderState.blendState.targets[0];
    blend.blendEnable = true;
    blend.srcBlend = rhi::BlendFactor::SrcAlpha;
    blend.destBlend = rhi::BlendFactor::InvSrcAlpha;
    // Alpha adds up as coverage instead of being multiplied by itself: 0.5 drawn over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75.
    blend.srcBlendAlpha = rhi::BlendFactor::One;
    blend.destBlendAlpha = rhi::BlendFactor::InvSrcAlpha;
    SetBackendFlags();
    return true;
}

void ImGuiRenderer::SetBackendFlags()
{
    if (!ImGui::GetCurrentContext())
        return;
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = "Tovin";
    // Lets ImGui give a command its own vertex offset, so that a list can hold more vertices than
    // a 16-bit index reaches. The draw loop must therefore add VtxOffset.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
}

void ImGuiRenderer::Shutdown()
{
    m_Pipelines.clear();
    m_BindingSets.clear();
    // Restarts together with the emptied cache, whose entries are stamped with this counter.
    m_FrameCounter = 0;
    m_VertexStaging.clear();
    m_IndexStaging.clear();
    m_Sampler = nullptr;
    m_VertexBuffer = nullptr;
    m_IndexBuffer = nullptr;
    m_Persistent.clear();
    m_FontAtlas = nullptr;
    m_PipelineDesc = {};
    m_BindingLayout = nullptr;
    m_InputLayout = nullptr;
    m_Shader = nullptr;
    // RenderToFramebuffer tests this handle, so after Shutdown it draws nothing until Init has run
    // again.
    m_CommandBuffer = nullptr;
}

uint64_t ImGuiRenderer::RegisterTexture(rhi::ITexture* texture, rhi::TextureSubresourceSet)
{
    // Slot 0 stays empty because the identifier 0 is read as the font atlas.
    if (m_Persistent.empty())
        m_Persistent.resize(1);
    m_Persistent.emplace_back(texture);
    return m_Persistent.size() - 1;
}

void ImGuiRenderer::ReplaceTexture(uint64_t id, rhi::ITexture* texture)
{
    // 0 has no slot of its own, and numbers from 512 up belong to the frame registry.
    if (id == 0 || id >= FirstFrameTextureID)
        return;
    // Slots skipped by the growth hold null and resolve to no texture.
    if (m_Persistent.size() <= id)
        m_Persistent.resize(id + 1);
    // The cached set refers to the old texture. It has to go before the slot is overwritten, since
    // the old pointer is its key.
    m_BindingSets.erase(m_Persistent[id].Get());
    m_Persistent[id] = texture;
}

void ImGuiRenderer::BeginTextureFrame()
{
    FrameRegistry& frames = Frames();
    frames.Generation++;
    frames.Entries.clear();
    frames.Lookup.clear();
}

uint64_t ImGuiRenderer::GetFrameTextureID(rhi::ITexture* texture, rhi::TextureSubresourceSet subresources, bool flag0, bool flag1)
{
    FrameRegistry& frames = Frames();
    const auto key = std::make_tuple(texture, subresources.baseMipLevel, subresources.numMipLevels, subresources.baseArraySlice,
                                     subresources.numArraySlices);
    if (auto it = frames.Lookup.find(key); it != frames.Lookup.end())
        return it->second;
    frames.Entries.push_back({ texture, subresources, flag0, flag1 });
    // In generation 3 the first texture gets (3 << 32) | 512 = 12884902400 and the second one
    // more. The offset of 512 keeps the lower half clear of the persistent identifiers.
    const uint64_t id = frames.Generation << 32 | uint64_t(frames.Entries.size() - 1 + FirstFrameTextureID);
    frames.Lookup[key] = id;
    return id;
}

rhi::ITexture* ImGuiRenderer::ResolveTexture(uint64_t id, bool* flag0, bool* flag1) const
{
    // Cleared up front, so persistent and unresolved identifiers report false for both flags.
    if (flag0)
        *flag0 = false;
    if (flag1)
        *flag1 = false;
    // The lower 32 bits alone tell the kinds apart: below 512 is a persistent slot, anything else
    // a frame entry.
    const uint64_t index = id & 0xFFFFFFFFu;
    if (index < FirstFrameTextureID) {
        // Commands recorded before the first atlas upload carry 0, and this lets them find the
        // atlas in that same frame.
        const uint64_t persistent = index == 0 ? kFontAtlasID : index;
        return persistent < m_Persistent.size() ? m_Persistent[persistent].Get() : nullptr;
    }
    const FrameRegistry& frames = Frames();
    // The generation is compared first: an old identifier could otherwise hit an entry of the
    // current frame that has the same index.
    if ((id >> 32) != frames.Generation || index - FirstFrameTextureID >= frames.Entries.size())
        return nullptr;
    const FrameEntry& entry = frames.Entries[index - FirstFrameTextureID];
    if (flag0)
        *flag0 = entry.Flag0;
    if (flag1)
        *flag1 = entry.Flag1;
    return entry.Texture;
}

void ImGuiRenderer::UpdateTextures(rhi::ICommandList& list)
{
    // ImGui 1.86 has one texture of its own, the font atlas; a rebuilt atlas (TexID cleared) is uploaded again
    // under the same identifier.
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // Both conditions count: a renderer without an atlas of its own uploads one even if the
    // identifier is already set.
    if (atlas->TexID != ImTextureID(0) && m_FontAtlas)
        return;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (!pixels || width < 1 || height < 1)
        return;
    rhi::TextureDesc desc;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.format = rhi::Format::RGBA8_UNORM;
    desc.debugName = "ImGui texture";
    desc.isShaderResource = true;
    desc.initialState = rhi::ResourceStates::ShaderResource; // the layout it is made in and sampled from
    desc.keepInitialState = true;
    rhi::TextureHandle texture = Renderer::GetDevice()->createTexture(desc);
    if (!texture)
        return; // tried again next frame
    // The row pitch is four bytes per pixel, so an atlas 512 pixels wide has rows of 2048 bytes.
    list.writeTexture(texture, 0, 0, pixels, size_t(width) * 4, 0);
    m_FontAtlas = texture;
    // Swaps the texture within its slot and drops the old binding set, so the identifiers already
    // in the draw data stay good.
    ReplaceTexture(kFontAtlasID, texture);
    atlas->SetTexID(ImTextureID(kFontAtlasID));
}

// Replaces the buffer only when it is missing or too small. For 12000 vertices the new one has
// room for 17000, or 340000 bytes, so small growth in later frames needs no new buffer.
bool ImGuiRenderer::EnsureBuffer(rhi::BufferHandle& buffer, uint64_t required, uint64_t newSize, bool isIndex)
{
    if (buffer && buffer->getDesc().byteSize >= required)
        return true;
    rhi::BufferDesc desc;
    desc.byteSize = newSize;
    desc.debugName = isIndex ? "ImGui index buffer" : "ImGui vertex buffer";
    desc.isVertexBuffer = !isIndex;
    desc.isIndexBuffer = isIndex;
    desc.initialState = isIndex ? rhi::ResourceStates::IndexBuffer : rhi::ResourceStates::VertexBuffer;
    desc.keepInitialState = true;
    // The old contents are not carried over; UpdateGeometry writes the whole buffer afterwards.
    buffer = Renderer::GetDevice()->createBuffer(desc);
    return bool(buffer);
}

bool ImGuiRenderer::UpdateGeometry(rhi::ICommandList& list, ImDrawData* drawData)
{
    // A negative total would become a huge unsigned number, so it is raised to 0.
    const uint64_t vertices = uint64_t(std::max(drawData->TotalVtxCount, 0));
    const uint64_t indices = uint64_t(std::max(drawData->TotalIdxCount, 0));
    if (!EnsureBuffer(m_VertexBuffer, vertices * kVertexSize, (vertices + kHeadroom) * kVertexSize, false) ||
        !EnsureBuffer(m_IndexBuffer, indices * kIndexSize, (indices + kHeadroom) * kIndexSize, true))
        return false;
    // As large as the buffers themselves, because the writes below send the full size. Bytes past
    // this frame's geometry may be left from earlier frames, but no index or draw range leads to
    // them.
    m_VertexStaging.resize(size_t(m_VertexBuffer->getDesc().byteSize));
    m_IndexStaging.resize(size_t(m_IndexBuffer->getDesc().byteSize));
    size_t vertexOffset = 0, indexOffset = 0;
    for (int n = 0; n < drawData->CmdListsCount; n++) {
        const ImDrawList* drawList = drawData->CmdLists[n];
        const size_t vertexBytes = size_t(drawList->VtxBuffer.Size) * kVertexSize;
        const size_t indexBytes = size_t(drawList->IdxBuffer.Size) * kIndexSize;
        // Checked before each copy, so a wrong total ends the frame instead of writing past the
        // staging memory.
        if (vertexOffset + vertexBytes > m_VertexStaging.size() || indexOffset + indexBytes > m_IndexStaging.size())
            return false; // the totals did not count every list
        std::memcpy(m_VertexStaging.data() + vertexOffset, drawList->VtxBuffer.Data, vertexBytes);
        // Indices are copied unchanged and still count from the start of their own list; the draw
        // call adds the base.
        std::memcpy(m_IndexStaging.data() + indexOffset, drawList->IdxBuffer.Data, indexBytes);
        vertexOffset += vertexBytes;
        indexOffset += indexBytes;
    }
    list.writeBuffer(m_VertexBuffer, m_VertexStaging.data(), m_VertexStaging.size());
    list.writeBuffer(m_IndexBuffer, m_IndexStaging.data(), m_IndexStaging.size());
    return true;
}

rhi::IBindingSet* ImGuiRenderer::GetTextureBindingSet(rhi::ITexture* texture)
{
    if (auto it = m_BindingSets.find(texture); it != m_BindingSets.end()) {
        // Renews the stamp, which keeps the set from being dropped at the start of the coming
        // draws.
        it->second.LastUsedFrame = m_FrameCounter;
        return it->second.Set;
    }
    rhi::BindingSetDesc desc;
    desc.bindings.push_back(rhi::BindingSetItem::PushConstants(0, sizeof(PushBlock)));
    desc.bindings.push_back(rhi::BindingSetItem::Texture_SRV(0, texture));
    desc.bindings.push_back(rhi::BindingSetItem::Sampler(1, m_Sampler));
    rhi::BindingSetHandle set = Renderer::GetDevice()->createBindingSet(desc, m_BindingLayout);
    // The cache holds the reference that keeps the returned raw pointer valid once the local
    // handle is gone.
    m_BindingSets[texture] = { set, m_FrameCounter };
    return set;
}

rhi::IGraphicsPipeline* ImGuiRenderer::GetPipeline(rhi::IFramebuffer* framebuffer)
{
    // Inserts a null handle for a new framebuffer, so a pipeline that could not be made is tried
    // again on the next call.
    rhi::GraphicsPipelineHandle& pipeline = m_Pipelines[framebuffer];
    if (!pipeline)
        pipeline = Renderer::GetDevice()->createGraphicsPipeline(m_PipelineDesc, framebuffer);
    return pipeline;
}

bool ImGuiRenderer::RenderDrawData(ImDrawData* drawData, SwapChain* swapChain)
{
    if (!swapChain || !swapChain->GetCurrentFramebuffer())
        return false;
    TV_CORE_VERIFY(swapChain->GetCurrentBufferIndex() < 3, "ImGuiRenderer: swap-chain image index {} out of range",
                   swapChain->GetCurrentBufferIndex());
    return RenderToFramebuffer(drawData, swapChain->GetCurrentFramebuffer(), swapChain->GetImageAcquiredSemaphore());
}

bool ImGuiRenderer::RenderToFramebuffer(ImDrawData* drawData, rhi::IFramebuffer* framebuffer, rhi::Object waitSemaphore)
{
    if (!drawData || !framebuffer || !m_CommandBuffer)
        return false;
    // Binding sets not used in the last two draws are dropped; a cache grown past 4096 is emptied.
    const uint64_t counter = ++m_FrameCounter;
    // In draw 10 a set last used in draw 7 is erased, while one from draw 8 stays. The test for
    // counter > 2 keeps the unsigned subtraction from wrapping in the first draws.
    for (auto it = m_BindingSets.begin(); it != m_BindingSets.end();)
        it = (!it->second.Set || (counter > 2 && it->second.LastUsedFrame < counter - 2)) ? m_BindingSets.erase(it) : std::next(it);
    if (m_BindingSets.size() > 4096)
        m_BindingSets.clear();

    m_CommandBuffer->RT_Begin();
    rhi::ICommandList* list = m_CommandBuffer->GetActiveCommandList();
    // Comes before the draw loop, so that the atlas identifier resolves to the texture uploaded in
    // this command list.
    UpdateTextures(*list);
    if (!framebuffer->getDesc().colorAttachments.empty()) {
        const rhi::FramebufferAttachment& target = framebuffer->getDesc().colorAttachments[0];
        list->clearTextureFloat(target.texture, target.subresources, rhi::Color { 0.0f, 0.0f, 0.0f, 1.0f });
    }
    if (!UpdateGeometry(*list, drawData)) {
        // The recording was begun above and has to be ended even though nothing is submitted.
        m_CommandBuffer->RT_End();
        return false;
    }

    PushBlock push {};
    // Maps display coordinates to the range -1 to 1. With a width of 1280 and DisplayPos.x 0, the
    // scale is 0.0015625 and the translation -1, so x = 640 lands on 0 and x = 1280 on 1.
    push.Scale[0] = 2.0f / drawData->DisplaySize.x;
    push.Scale[1] = 2.0f / drawData->DisplaySize.y;
    push.Translate[0] = -1.0f - push.Scale[0] * drawData->DisplayPos.x;
    push.Translate[1] = -1.0f - push.Scale[1] * drawData->DisplayPos.y;
    // Viewport and scissors are in framebuffer pixels, not display units: 1280 units at a
    // framebuffer scale of 2 are 2560 pixels.
    const float width = drawData->DisplaySize.x * drawData->FramebufferScale.x;
    const float height = drawData->DisplaySize.y * drawData->FramebufferScale.y;
    rhi::GraphicsState state;
    state.pipeline = GetPipeline(framebuffer);
    state.framebuffer = framebuffer;
    state.viewport.viewports.push_back({ 0.0f, width, 0.0f, height, 0.0f, 1.0f });
    state.vertexBuffers.push_back({ m_VertexBuffer, 0, 0 });
    state.indexBuffer = { m_IndexBuffer, rhi::Format::R16_UINT, 0 };

    // All lists share one pair of buffers, so these hold where the current list begins, counted in
    // elements and not bytes.
    uint32_t vertexBase = 0, indexBase = 0;
    for (int n = 0; n < drawData->CmdListsCount; n++) {
        const ImDrawList* drawList = drawData->CmdLists[n];
        for (const ImDrawCmd& command : drawList->CmdBuffer) {
            // ResetRenderState is a marker value and not a function, so it must not be called. It
            // needs no action here, because each draw sets its full state.
            if (command.UserCallback) {
                if (command.UserCallback != ImDrawCallback_ResetRenderState)
                    command.UserCallback(drawList, &command);
                continue;
            }
            bool flag0 = false, flag1 = false;
            rhi::ITexture* texture = ResolveTexture(uint64_t(reinterpret_cast<uintptr_t>(command.GetTexID())), &flag0, &flag1);
            if (!texture)
                continue; // no registry entry: nothing to sample
            // Clip rectangles are in display space. An edge at 150 with DisplayPos.x 50 and a
            // scale of 2 becomes pixel 200; the limits keep the result inside the target.
            const float x0 = std::max(0.0f, (command.ClipRect.x - drawData->DisplayPos.x) * drawData->FramebufferScale.x);
            const float y0 = std::max(0.0f, (command.ClipRect.y - drawData->DisplayPos.y) * drawData->FramebufferScale.y);
            const float x1 = std::min(width, (command.ClipRect.z - drawData->DisplayPos.x) * drawData->FramebufferScale.x);
            const float y1 = std::min(height, (command.ClipRect.w - drawData->DisplayPos.y) * drawData->FramebufferScale.y);
            // A rectangle clipped away entirely has no area, and its draw is left out.
            if (x0 >= x1 || y0 >= y1)
                continue;
            // The state object is reused, so the rectangle and binding set of the previous command
            // must be removed first.
            state.viewport.scissorRects.clear();
            // The order is left, right, top, bottom, unlike ClipRect, which has left, top, right,
            // bottom.
            state.viewport.scissorRects.push_back({ int32_t(x0), int32_t(x1), int32_t(y0), int32_t(y1) });
            state.bindings.clear();
            state.bindings.push_back(GetTextureBindingSet(texture));
            push.Flags = (flag1 ? 2u : 0u) | (flag0 ? 1u : 0u);
            list->setGraphicsState(state);
            list->setPushConstants(&push, sizeof(push));
            rhi::DrawArguments args;
            args.vertexCount = command.ElemCount;
            // If earlier lists held 900 indices and this command starts at 60 in its own list, the
            // draw starts at 960. The vertex base works the same way.
            args.startIndexLocation = indexBase + command.IdxOffset;
            args.startVertexLocation = vertexBase + command.VtxOffset;
            list->drawIndexed(args);
        }
        // Advances even if every command of the list was skipped, because UpdateGeometry copied
        // its geometry all the same.
        vertexBase += uint32_t(drawList->VtxBuffer.Size);
        indexBase += uint32_t(drawList->IdxBuffer.Size);
    }
    m_CommandBuffer->RT_End();
    // Set before the submit, so that the submission waits until the swap-chain image is available;
    // other callers may pass none.
    if (waitSemaphore)
        m_CommandBuffer->SetWaitSemaphore(waitSemaphore);
    m_CommandBuffer->RT_Submit();
    return true;
}

} // namespace Tovin
