/*
 * Implements a command list without a GPU: each accepted call is appended to a trace, and colour
 * clears, writes and copies change the texel or byte storage in memory at once, not at submission.
 * Calls count only between open and close; outside that they are refused through CheckOpen.
 * Setting a graphics or compute state decides whether draws are accepted and how many push
 * constant bytes fit. Arguments are checked before storage is touched, so a refused call leaves
 * neither a trace entry nor changed bytes.
 */
#include "Tovin/RHI/Null/NullCommandList.h"

#include <algorithm>
#include <cstring>

#include "Tovin/RHI/Null/NullClear.h"
#include "Tovin/RHI/Null/NullObjects.h"

namespace rhi::null {

namespace {

// Copies a checked region's texels between two null textures (or into a staging texture); the slice it copied from.
template <typename Destination>
TextureSlice CopyTexels(Destination& to, const TextureSlice& destSlice, Texture& from, const TextureSlice& srcSlice)
{
    // Both slices are resolved against their own texture first, so the sums below work on concrete
    // mips and extents. The size of the region comes from the source; the destination slice gives
    // only its mip, array slice and origin.
    const TextureSlice s = srcSlice.resolve(from.m_Desc);
    const TextureSlice d = destSlice.resolve(to.m_Desc);
    // The source's texel size serves both sides, so the two formats must have equally large
    // texels.
    const size_t bpp = GetFormatInfo(from.m_Desc.format).bytesPerBlock;
    const size_t srcRow = MipExtent(from.m_Desc.width, s.mipLevel) * bpp;
    const size_t dstRow = MipExtent(to.m_Desc.width, d.mipLevel) * bpp;
    const auto& source = from.m_Texels.At(from.m_Desc, s.mipLevel, s.arraySlice);
    auto& target = to.m_Texels.At(to.m_Desc, d.mipLevel, d.arraySlice);
    // Rows are copied one by one because the two row lengths can differ. With 4-byte texels and a
    // 256-byte source row, a region at x 4, y 2 starts at byte 2 * 256 + 4 * 4 = 528.
    for (uint32_t row = 0; row < s.height; ++row)
        std::memcpy(target.data() + (d.y + row) * dstRow + d.x * bpp, source.data() + (s.y + row) * srcRow + s.x * bpp,
                    s.width * bpp);
    return s;
}

} // namespace

// Appends an entry and returns it for the caller to fill in before anything else is recorded. A
// null object is allowed and leaves the entry's object at its default.
Call& CommandList::Record(CallKind kind, IResource* object)
{
    Call& call = m_Trace.emplace_back();
    call.kind = kind;
    if (object)
        call.object = object;
    return call;
}

// Stores the resolved range, so the trace holds real mip and slice counts. It takes up values 0 to
// 3, which is why callers put their own extra value in values[4]. The texture must not be null;
// callers test that first.
Call& CommandList::RecordRange(CallKind kind, ITexture* texture, TextureSubresourceSet subresources)
{
    const TextureSubresourceSet range = subresources.resolve(texture->getDesc());
    Call& call = Record(kind, texture);
    call.values[0] = range.baseMipLevel;
    call.values[1] = range.numMipLevels;
    call.values[2] = range.baseArraySlice;
    call.values[3] = range.numArraySlices;
    return call;
}

void CommandList::open()
{
    // A second open is refused before the clear, so the recording in progress survives.
    if (m_Open) {
        Report(Callback(), MessageSeverity::Error, "open: the command list is already open");
        return;
    }
    // The trace is dropped here and not in close, so a finished recording stays readable until the
    // next open.
    m_Trace.clear();
    m_Open = true;
    // No state carries over from the previous recording: draws and non-empty push constants are
    // refused until a state is set again.
    m_HasGraphicsPipeline = false;
    m_PushConstantsSize = 0;
    Record(CallKind::Open);
}

void CommandList::close()
{
    if (!CheckOpen(Callback(), m_Open, "close"))
        return;
    Record(CallKind::Close);
    m_Open = false;
}

void CommandList::beginMarker(const char* name)
{
    if (CheckOpen(Callback(), m_Open, "beginMarker"))
        Record(CallKind::BeginMarker).name = name ? name : "";
}

void CommandList::endMarker()
{
    if (CheckOpen(Callback(), m_Open, "endMarker"))
        Record(CallKind::EndMarker);
}

void CommandList::setGraphicsState(const GraphicsState& state)
{
    if (!CheckOpen(Callback(), m_Open, "setGraphicsState"))
        return;
    // Draws need both a pipeline and a framebuffer. A state lacking either is still recorded, but
    // it makes later draws fail, even if the state before it was complete.
    m_HasGraphicsPipeline = state.pipeline && state.framebuffer;
    m_PushConstantsSize = state.pipeline ? PushConstantsSize(state.pipeline->getDesc().bindingLayouts) : 0;
    Call& call = Record(CallKind::SetGraphicsState, state.pipeline);
    // Only the first viewport and scissor rectangle reach the trace.
    if (!state.viewport.viewports.empty())
        call.viewport = state.viewport.viewports[0];
    if (!state.viewport.scissorRects.empty())
        call.scissor = state.viewport.scissorRects[0];
    // Null binding sets are not counted: set, null, set gives 2.
    call.values[0] = uint32_t(std::count_if(state.bindings.begin(), state.bindings.end(), [](auto* s) { return s; }));
    call.values[1] = uint32_t(state.vertexBuffers.size());
    // The size of one index in bytes, or 0 without an index buffer.
    call.values[2] = state.indexBuffer.buffer ? (state.indexBuffer.format == Format::R16_UINT ? 2 : 4) : 0;
    // The colour's red channel doubles as the slot for the line width.
    call.color.r = state.lineWidth;
}

void CommandList::setComputeState(const ComputeState& state)
{
    if (!CheckOpen(Callback(), m_Open, "setComputeState"))
        return;
    // A compute state replaces the graphics one, so a draw after it needs a new setGraphicsState.
    m_HasGraphicsPipeline = false;
    m_PushConstantsSize = state.pipeline ? PushConstantsSize(state.pipeline->getDesc().bindingLayouts) : 0;
    Record(CallKind::SetComputeState, state.pipeline).values[0] =
        uint32_t(std::count_if(state.bindings.begin(), state.bindings.end(), [](auto* s) { return s; }));
}

void CommandList::setPushConstants(const void* data, size_t byteSize)
{
    if (!CheckOpen(Callback(), m_Open, "setPushConstants"))
        return;
    // The limit comes from the last state set: with a 16-byte range, 16 bytes pass and 20 are
    // refused.
    if (byteSize > m_PushConstantsSize) {
        Report(Callback(), MessageSeverity::Error, "setPushConstants: {} bytes, the pipeline's range holds {}",
               byteSize, m_PushConstantsSize);
        return;
    }
    Call& call = Record(CallKind::SetPushConstants);
    call.values[0] = uint32_t(byteSize);
    // The bytes are copied, so the caller may reuse its memory. Null data copies nothing, while
    // values[0] still holds the requested size.
    call.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + (data ? byteSize : 0));
}

void CommandList::drawIndexed(const DrawArguments& args)
{
    // The callback is fetched only for a refusal: draws are the most frequent call.
    if (!m_Open || !m_HasGraphicsPipeline) {
        // Gives one message per refusal: the missing pipeline is reported only when the list is
        // open.
        if (CheckOpen(Callback(), m_Open, "drawIndexed"))
            Report(Callback(), MessageSeverity::Error, "drawIndexed: no graphics pipeline and framebuffer are set");
        return;
    }
    Call& call = Record(CallKind::DrawIndexed);
    call.values[0] = args.vertexCount;
    call.values[1] = args.instanceCount;
    call.values[2] = args.startIndexLocation;
    call.values[3] = args.startVertexLocation;
    call.values[4] = args.startInstanceLocation;
}

void CommandList::dispatch(uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    if (!CheckOpen(Callback(), m_Open, "dispatch"))
        return;
    // No shader runs; the entry only keeps the group counts.
    Call& call = Record(CallKind::Dispatch);
    call.values[0] = groupsX;
    call.values[1] = groupsY;
    call.values[2] = groupsZ;
}

void CommandList::clearTextureFloat(ITexture* texture, TextureSubresourceSet subresources, const Color& color)
{
    if (!CheckOpen(Callback(), m_Open, "clearTextureFloat") || !texture)
        return;
    RecordRange(CallKind::ClearTextureFloat, texture, subresources).color = color;
    // The cleared bytes are what later copies and captures read.
    auto* target = static_cast<Texture*>(texture);
    const TextureDesc& desc = target->m_Desc;
    uint8_t texel[16];
    const size_t texelBytes = GetFormatInfo(desc.format).bytesPerBlock;
    // The size test comes first because EncodeClearColor writes into the 16-byte buffer. A format
    // it cannot encode keeps its old texels, though the clear is already in the trace.
    if (texelBytes > sizeof(texel) || !EncodeClearColor(desc.format, color, texel))
        return;
    const TextureSubresourceSet range = subresources.resolve(desc);
    for (uint32_t slice = range.baseArraySlice; slice < range.baseArraySlice + range.numArraySlices; ++slice)
        for (uint32_t mip = range.baseMipLevel; mip < range.baseMipLevel + range.numMipLevels; ++mip) {
            // One texel, then ever larger copies of what is filled.
            std::vector<uint8_t>& bytes = target->m_Texels.At(desc, mip, slice);
            if (bytes.size() < texelBytes)
                continue;
            std::memcpy(bytes.data(), texel, texelBytes);
            // Each pass doubles the filled part, and the last is cut to what remains: 40 bytes of
            // 4-byte texels fill to 4, 8, 16, 32, then 40. Source and target never overlap, as no
            // copy is longer than the filled part. UNKNOWN, with 0 bytes, was turned away above,
            // so the loop ends.
            for (size_t filled = texelBytes; filled < bytes.size(); filled *= 2)
                std::memcpy(bytes.data() + filled, bytes.data(), std::min(filled, bytes.size() - filled));
        }
}

void CommandList::clearDepthStencilTexture(ITexture* texture, TextureSubresourceSet subresources, bool clearDepth,
                                           float depth, bool clearStencil, uint8_t stencil)
{
    if (!CheckOpen(Callback(), m_Open, "clearDepthStencilTexture") || !texture)
        return;
    Call& call = RecordRange(CallKind::ClearDepthStencilTexture, texture, subresources);
    // Only the trace changes here, not the texels. An aspect that is not cleared is stored as 0,
    // the same as a clear to 0.
    call.color.r = clearDepth ? depth : 0.f;
    call.values[4] = clearStencil ? stencil : 0;
}

void CommandList::clearDepthRect(ITexture* texture, TextureSubresourceSet subresources, const Rect& rect, float depth)
{
    if (!CheckOpen(Callback(), m_Open, "clearDepthRect") || !texture)
        return;
    Call& call = RecordRange(CallKind::ClearDepthRect, texture, subresources);
    // The rectangle is kept as given in the scissor field; the texels stay as they are.
    call.scissor = rect;
    call.color.r = depth;
}

void CommandList::writeTexture(ITexture* dest, uint32_t arraySlice, uint32_t mipLevel, const void* data,
                               size_t rowPitch, size_t depthPitch)
{
    if (!CheckOpen(Callback(), m_Open, "writeTexture") || !CheckWriteTexture(Callback(), dest, arraySlice, mipLevel, data))
        return;
    auto* texture = static_cast<Texture*>(dest);
    const TextureDesc& desc = texture->m_Desc;
    std::vector<uint8_t>& bytes = texture->m_Texels.At(desc, mipLevel, arraySlice);
    const size_t tightRow = size_t(MipExtent(desc.width, mipLevel)) * GetFormatInfo(desc.format).bytesPerBlock;
    const size_t pitch = rowPitch ? rowPitch : tightRow;
    // Stored rows have no padding, so the row count follows from the storage size: 16384 bytes in
    // rows of 256 make 64 rows.
    const size_t rows = bytes.size() / tightRow;
    // Steps through the source by its pitch and through the storage by the tight row, dropping
    // padding: with a pitch of 512 and tight rows of 256, row 3 moves from byte 1536 to byte 768.
    for (size_t row = 0; row < rows; ++row)
        std::memcpy(bytes.data() + row * tightRow, static_cast<const uint8_t*>(data) + row * pitch, tightRow);
    Call& call = Record(CallKind::WriteTexture, dest);
    call.values[0] = arraySlice;
    call.values[1] = mipLevel;
    // Holds the pitch in effect, so a rowPitch of 0 shows up as the tight row size.
    call.values[2] = uint32_t(pitch);
}

void CommandList::writeBuffer(IBuffer* buffer, const void* data, size_t dataSize, uint64_t destOffsetBytes)
{
    if (!CheckOpen(Callback(), m_Open, "writeBuffer") || !CheckWriteBuffer(Callback(), buffer, dataSize, destOffsetBytes))
        return;
    // An empty write may come with null data, which memcpy must not be given even for 0 bytes. The
    // call is still recorded.
    if (dataSize)
        std::memcpy(static_cast<Buffer*>(buffer)->m_Bytes.data() + destOffsetBytes, data, dataSize);
    Call& call = Record(CallKind::WriteBuffer, buffer);
    call.values[0] = uint32_t(dataSize);
    call.values[1] = uint32_t(destOffsetBytes);
}

void CommandList::copyTexture(IStagingTexture* dest, const TextureSlice& destSlice, ITexture* src,
                              const TextureSlice& srcSlice)
{
    if (!CheckOpen(Callback(), m_Open, "copyTexture") || !CheckCopyToStaging(Callback(), dest, destSlice, src, srcSlice))
        return;
    const TextureSlice s =
        CopyTexels(*static_cast<StagingTexture*>(dest), destSlice, *static_cast<Texture*>(src), srcSlice);
    Call& call = Record(CallKind::CopyTexture, dest);
    // In a copy entry, object is the destination and other the source; the values name the
    // source's mip and slice.
    call.other = src;
    call.values[0] = s.mipLevel;
    call.values[1] = s.arraySlice;
}

void CommandList::copyTexture(ITexture* dest, const TextureSlice& destSlice, ITexture* src, const TextureSlice& srcSlice)
{
    if (!CheckOpen(Callback(), m_Open, "copyTexture") || !CheckCopyTexture(Callback(), dest, destSlice, src, srcSlice))
        return;
    // Copies before recording, as the entry needs the resolved source slice.
    const TextureSlice s = CopyTexels(*static_cast<Texture*>(dest), destSlice, *static_cast<Texture*>(src), srcSlice);
    Call& call = Record(CallKind::CopyTexture, dest);
    call.other = src;
    call.values[0] = s.mipLevel;
    call.values[1] = s.arraySlice;
}

void CommandList::setTextureState(ITexture* texture, TextureSubresourceSet subresources, ResourceStates state)
{
    if (CheckOpen(Callback(), m_Open, "setTextureState") && texture)
        RecordRange(CallKind::SetTextureState, texture, subresources).values[4] = uint32_t(state);
}

// A buffer has no subresource range, yet its state goes in values[4], the same place as for
// textures.
void CommandList::setBufferState(IBuffer* buffer, ResourceStates state)
{
    if (CheckOpen(Callback(), m_Open, "setBufferState") && buffer)
        Record(CallKind::SetBufferState, buffer).values[4] = uint32_t(state);
}

void CommandList::beginTrackingTextureState(ITexture* texture, TextureSubresourceSet subresources, ResourceStates state)
{
    if (CheckOpen(Callback(), m_Open, "beginTrackingTextureState") && texture)
        RecordRange(CallKind::BeginTrackingTextureState, texture, subresources).values[4] = uint32_t(state);
}

void CommandList::setPermanentTextureState(ITexture* texture, ResourceStates state)
{
    // Applies to the whole texture, so no range is recorded.
    if (CheckOpen(Callback(), m_Open, "setPermanentTextureState") && texture)
        Record(CallKind::SetPermanentTextureState, texture).values[4] = uint32_t(state);
}

void CommandList::commitBarriers()
{
    if (CheckOpen(Callback(), m_Open, "commitBarriers"))
        Record(CallKind::CommitBarriers);
}

void CommandList::beginTimerQuery(ITimerQuery* query)
{
    // The open check comes first, so a null query is skipped silently only on an open list. No
    // time is taken here.
    if (CheckOpen(Callback(), m_Open, "beginTimerQuery") && query)
        Record(CallKind::BeginTimerQuery, query);
}

void CommandList::endTimerQuery(ITimerQuery* query)
{
    if (CheckOpen(Callback(), m_Open, "endTimerQuery") && query)
        Record(CallKind::EndTimerQuery, query);
}

} // namespace rhi::null
