#pragma once

#include <string>
#include <vector>

#include "Tovin/RHI/Checks.h"
#include "Tovin/RHI/Device.h"

namespace rhi::null {

enum class CallKind : uint8_t {
    Open,
    Close,
    BeginMarker,
    EndMarker,
    SetGraphicsState,
    SetComputeState,
    SetPushConstants,
    DrawIndexed,
    Dispatch,
    ClearTextureFloat,
    ClearDepthStencilTexture,
    ClearDepthRect,
    WriteTexture,
    WriteBuffer,
    CopyTexture,
    SetTextureState,
    SetBufferState,
    BeginTrackingTextureState,
    SetPermanentTextureState,
    CommitBarriers,
    BeginTimerQuery,
    EndTimerQuery,
};

// One recorded call. `object` keeps the call's first resource alive (and names it in the text);
// the meaning of the numbers depends on the kind (see ToText).
struct Call {
    CallKind kind = CallKind::Open;
    RefCountPtr<IResource> object;
    RefCountPtr<IResource> other;
    uint32_t values[5] = {};
    Viewport viewport;
    Rect scissor;
    Color color;
    std::string name;
    std::vector<uint8_t> bytes; // setPushConstants: the pushed bytes
};

using Trace = std::vector<Call>;

// One line per call, e.g. "setGraphicsState viewport {10,110,20,70,0,1} scissor {10,110,20,70}"; a push
// prints its size and its bytes as little-endian 32-bit words ("setPushConstants 8 {0x7,0xffffffff}").
std::string ToText(const Trace& trace);

struct DeviceDesc {
    IMessageCallback* messageCallback = nullptr;
    DeviceLimits limits;
};

// A device that runs nothing: objects keep their descriptions, buffers and textures keep host bytes
// (maps, writes, copies, staging reads and colour clears move real bytes; EncodeClearColor gives the
// formats a clear fills), and every list call is recorded. Executing a list moves its calls to the
// device's trace.
class IDevice : public rhi::IDevice {
public:
    // The calls executed so far, in submission order; the device's trace is emptied.
    virtual Trace takeTrace() = 0;
    virtual uint64_t liveObjectCount() const = 0;
};
using DeviceHandle = RefCountPtr<IDevice>;

DeviceHandle CreateDevice(const DeviceDesc& desc);

} // namespace rhi::null
