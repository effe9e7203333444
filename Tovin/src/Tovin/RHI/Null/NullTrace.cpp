#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "Tovin/RHI/Null/NullDevice.h"

namespace rhi::null {

namespace {

std::string NameOf(const IResource* object)
{
    if (!object)
        return "null";
    if (auto* texture = dynamic_cast<const ITexture*>(object))
        return DescribeName(texture->getDesc().debugName);
    if (auto* staging = dynamic_cast<const IStagingTexture*>(object))
        return DescribeName(staging->getDesc().debugName);
    if (auto* buffer = dynamic_cast<const IBuffer*>(object))
        return DescribeName(buffer->getDesc().debugName);
    return "<object>";
}

template <typename... Args>
void Write(fmt::memory_buffer& out, fmt::format_string<Args...> format, Args&&... args)
{
    fmt::format_to(fmt::appender(out), format, std::forward<Args>(args)...);
}

void AppendLine(fmt::memory_buffer& out, const Call& call)
{
    const uint32_t* v = call.values;
    switch (call.kind) {
    case CallKind::Open: Write(out, "open"); break;
    case CallKind::Close: Write(out, "close"); break;
    case CallKind::BeginMarker: Write(out, "beginMarker \"{}\"", call.name); break;
    case CallKind::EndMarker: Write(out, "endMarker"); break;
    case CallKind::SetGraphicsState: {
        const Viewport& vp = call.viewport;
        const Rect& sc = call.scissor;
        Write(out, "setGraphicsState viewport {{{},{},{},{},{},{}}} scissor {{{},{},{},{}}}", vp.minX, vp.maxX, vp.minY,
              vp.maxY, vp.minZ, vp.maxZ, sc.minX, sc.maxX, sc.minY, sc.maxY);
        Write(out, " sets {} vertexBuffers {}", v[0], v[1]);
        if (v[2])
            Write(out, " index {}", v[2] == 2 ? "R16_UINT" : "R32_UINT");
        if (call.color.r != 0.f)
            Write(out, " lineWidth {}", call.color.r);
        break;
    }
    case CallKind::SetComputeState: Write(out, "setComputeState sets {}", v[0]); break;
    case CallKind::SetPushConstants: {
        Write(out, "setPushConstants {} {{", v[0]);
        // Whole words; a tail of fewer than four bytes is one more word, zero-extended.
        for (size_t offset = 0; offset < call.bytes.size(); offset += 4) {
            uint32_t word = 0;
            std::memcpy(&word, call.bytes.data() + offset, std::min<size_t>(4, call.bytes.size() - offset));
            Write(out, "{}0x{:x}", offset ? "," : "", word);
        }
        Write(out, "}}");
        break;
    }
    case CallKind::DrawIndexed: Write(out, "drawIndexed {} {} {} {} {}", v[0], v[1], v[2], v[3], v[4]); break;
    case CallKind::Dispatch: Write(out, "dispatch {} {} {}", v[0], v[1], v[2]); break;
    case CallKind::ClearTextureFloat:
        Write(out, "clearTextureFloat {} mips {}+{} slices {}+{} {{{},{},{},{}}}", NameOf(call.object), v[0], v[1], v[2],
              v[3], call.color.r, call.color.g, call.color.b, call.color.a);
        break;
    case CallKind::ClearDepthStencilTexture:
        Write(out, "clearDepthStencilTexture {} mips {}+{} slices {}+{} depth {} stencil {}", NameOf(call.object), v[0],
              v[1], v[2], v[3], call.color.r, v[4]);
        break;
    case CallKind::ClearDepthRect:
        Write(out, "clearDepthRect {} mip {} slice {} rect {{{},{},{},{}}} depth {}", NameOf(call.object), v[0], v[2],
              call.scissor.minX, call.scissor.maxX, call.scissor.minY, call.scissor.maxY, call.color.r);
        break;
    case CallKind::WriteTexture:
        Write(out, "writeTexture {} slice {} mip {} rowPitch {}", NameOf(call.object), v[0], v[1], v[2]);
        break;
    case CallKind::WriteBuffer: Write(out, "writeBuffer {} {} bytes at {}", NameOf(call.object), v[0], v[1]); break;
    case CallKind::CopyTexture:
        Write(out, "copyTexture {} mip {} slice {} to {}", NameOf(call.other), v[0], v[1], NameOf(call.object));
        break;
    case CallKind::SetTextureState:
        Write(out, "setTextureState {} mips {}+{} slices {}+{} state 0x{:x}", NameOf(call.object), v[0], v[1], v[2], v[3],
              v[4]);
        break;
    case CallKind::SetBufferState: Write(out, "setBufferState {} state 0x{:x}", NameOf(call.object), v[4]); break;
    case CallKind::BeginTrackingTextureState:
        Write(out, "beginTrackingTextureState {} mips {}+{} slices {}+{} state 0x{:x}", NameOf(call.object), v[0], v[1],
              v[2], v[3], v[4]);
        break;
    case CallKind::SetPermanentTextureState:
        Write(out, "setPermanentTextureState {} state 0x{:x}", NameOf(call.object), v[4]);
        break;
    case CallKind::CommitBarriers: Write(out, "commitBarriers"); break;
    case CallKind::BeginTimerQuery: Write(out, "beginTimerQuery"); break;
    case CallKind::EndTimerQuery: Write(out, "endTimerQuery"); break;
    }
    Write(out, "\n");
}

} // namespace

std::string ToText(const Trace& trace)
{
    fmt::memory_buffer out;
    for (const Call& call : trace)
        AppendLine(out, call);
    return fmt::to_string(out);
}

} // namespace rhi::null
