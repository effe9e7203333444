/*
 * Gives the runtime tests one process-wide log and one running host. LoggedSettings builds
 * callbacks that append to the log under its lock, and tests drain it with the Take methods.
 */
#include "HostRuntimeSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace Brenn::Testing {

std::vector<std::string> HostLog::TakeMessages()
{
    // Returns the list and leaves an empty one in a single locked step, so a report arriving
    // meanwhile lands in the next take.
    std::lock_guard lock(Lock);
    return std::exchange(Messages, {});
}

std::vector<std::string> HostLog::TakeExceptions()
{
    std::lock_guard lock(Lock);
    return std::exchange(Exceptions, {});
}

HostLog& GetHostLog()
{
    static HostLog s_Log;
    return s_Log;
}

std::string LevelText(MessageLevel level)
{
    switch (level) {
    case MessageLevel::Trace: return "Trace";
    case MessageLevel::Info: return "Info";
    case MessageLevel::Warn: return "Warn";
    case MessageLevel::Error: return "Error";
    // Zero and combined flags have no single name and come out as a number.
    default: return std::to_string(int32_t(level));
    }
}

HostSettings LoggedSettings(const std::filesystem::path& directory, MessageLevel filter)
{
    HostSettings settings;
    settings.Directory = directory.string();
    settings.MessageFilter = filter;
    settings.MessageCallback = [](std::string_view text, MessageLevel level) {
        HostLog& log = GetHostLog();
        std::lock_guard lock(log.Lock);
        log.Messages.push_back(LevelText(level) + ": " + std::string(text));
    };
    settings.ExceptionCallback = [](std::string_view text) {
        HostLog& log = GetHostLog();
        std::lock_guard lock(log.Lock);
        log.Exceptions.emplace_back(text);
    };
    return settings;
}

HostInstance& SharedHost()
{
    // Built on first use and never deleted, so the host runs until the process ends. A failed
    // start aborts, because no caller could use the reference.
    static HostInstance* s_Host = [] {
        auto* host = new HostInstance();
        const HostStatus status = host->Initialize(LoggedSettings(ManagedDirectory));
        if (status != HostStatus::Success) {
            ADD_FAILURE() << "the host did not start: " << int(status);
            std::abort();
        }
        return host;
    }();
    return *s_Host;
}

}
