#pragma once

#include <string_view>

namespace JPL {

// Receives each finished line "[{tag}]: Trace: {message}". Installed once by the audio engine before the
// layer is used; none installed: the lines are dropped. Audio thread.
using TraceCallback = void (*)(const char* line);
void SetTraceCallback(TraceCallback callback);
TraceCallback GetTraceCallback();

void Trace(std::string_view tag, std::string_view message);

} // namespace JPL
