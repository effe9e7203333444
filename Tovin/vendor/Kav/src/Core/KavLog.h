#pragma once

#include <functional>
#include <string>

namespace Kav {

// The component's own log, off by default. Every writer asks isEnabled first and builds its text only when it
// answers true. Levels: 0 trace, 1 info, 2 warning, 3 error. Any thread may write; lines never interleave.
class KavLog {
public:
    using Sink = std::function<void(int level, const char* tag, const std::string& text)>;

    static bool isEnabled();
    // Without a sink the line goes to standard output (standard error for level 3) as "[LEVEL][tag] text".
    static void write(int level, const char* tag, const std::string& text);

    // The host's switches: the component itself only reads them.
    static void setEnabled(bool enabled);
    // An empty sink restores the standard streams. Calls into the sink are serialised.
    static void setSink(Sink sink);
};

// A sink writing to the engine's log under the tag "Kav", the editor's own tag kept in front of the text.
void installEngineLogSink();

} // namespace Kav
