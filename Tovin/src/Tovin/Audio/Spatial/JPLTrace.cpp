/*
 * Formats trace lines and passes them to one process-wide callback.
 */
#include "Tovin/Audio/Spatial/JPLTrace.h"

#include <atomic>

#include <fmt/format.h>

namespace JPL {

namespace {
std::atomic<TraceCallback> s_Callback{nullptr};
}

void SetTraceCallback(TraceCallback callback)
{
    s_Callback.store(callback);
}

TraceCallback GetTraceCallback()
{
    return s_Callback.load();
}

void Trace(std::string_view tag, std::string_view message)
{
    // Loaded once, so the null check and the call use the same pointer even if the callback is
    // replaced in between.
    if (TraceCallback callback = s_Callback.load())
        callback(fmt::format("[{}]: Trace: {}", tag, message).c_str());
}

} // namespace JPL
