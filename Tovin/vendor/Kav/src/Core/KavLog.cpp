/*
 * Sends each log line to the host's sink, or to the standard streams when none is set. One mutex
 * covers the sink and the output, while the on/off switch is a separate atomic that write itself
 * does not consult.
 */
#include "Core/KavLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "Tovin/Core/Log.h"

namespace Kav {

namespace {
    std::atomic<bool> s_Enabled = false;
    std::mutex s_Mutex;
    KavLog::Sink s_Sink;

    const char* LevelPrefix(int level)
    {
        switch (level) {
        case 0: return "[TRACE]";
        case 1: return "[INFO]";
        case 2: return "[WARN]";
        case 3: return "[ERROR]";
        default: return "";
        }
    }
}

bool KavLog::isEnabled() { return s_Enabled.load(std::memory_order_relaxed); }

void KavLog::write(int level, const char* tag, const std::string& text)
{
    // An exception of the sink reaches the writer with the lock released.
    std::lock_guard lock(s_Mutex);
    // The lock is held during the call, so a sink must not call write or setSink itself.
    if (s_Sink) {
        s_Sink(level, tag, text);
        return;
    }
    std::FILE* stream = level == 3 ? stderr : stdout;
    // Level 1, tag "Kav" and text "ready" give "[INFO][Kav] ready"; a null tag prints empty
    // brackets.
    std::fprintf(stream, "%s[%s] %s\n", LevelPrefix(level), tag ? tag : "", text.c_str());
    std::fflush(stream);
}

void KavLog::setEnabled(bool enabled) { s_Enabled.store(enabled, std::memory_order_relaxed); }

void KavLog::setSink(Sink sink)
{
    std::lock_guard lock(s_Mutex);
    s_Sink = std::move(sink);
}

void installEngineLogSink()
{
    // Set before logging is enabled, so the first line this lets through already finds the sink.
    KavLog::setSink([](int level, const char* tag, const std::string& text) {
        switch (level) {
        case 0: TV_CORE_TRACE_TAG("Kav", "[{}] {}", tag, text); break;
        case 1: TV_CORE_INFO_TAG("Kav", "[{}] {}", tag, text); break;
        case 2: TV_CORE_WARN_TAG("Kav", "[{}] {}", tag, text); break;
        default: TV_CORE_ERROR_TAG("Kav", "[{}] {}", tag, text); break;
        }
    });
    KavLog::setEnabled(true);
}

} // namespace Kav
