#pragma once

#include <cstdint>

namespace Tovin {

// The function of a command record: receives the address of the record's payload.
using RenderCommandFn = void (*)(void* payload);

// Record function for one callable type: runs the callable stored in the payload, then destroys it
// in place, which releases everything it captured.
template <typename FuncT>
void RenderCommandRecordFn(void* payload)
{
    auto* func = static_cast<FuncT*>(payload);
    (*func)();
    func->~FuncT();
}

// Payloads start 8-byte aligned; a callable needing more cannot be queued.
template <typename FuncT>
inline constexpr bool IsQueueableRenderCommand = alignof(FuncT) <= 8;

} // namespace Tovin
