#pragma once

#include <memory>
#include <ostream>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "Tovin/Core/Log.h"

namespace Tovin {

// Sends the engine's error messages (core and client loggers) and the user-facing messages of the client
// console from consoleLevel up to `err`, one plain line each, for the lifetime of the object.
class EngineErrorsTo {
public:
    explicit EngineErrorsTo(std::ostream& err, spdlog::level::level_enum consoleLevel = spdlog::level::err)
        : m_Core(Log::GetCoreLogger()), m_Client(Log::GetClientLogger()), m_ClientConsole(Log::GetClientConsoleLogger())
    {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(err);
        sink->set_pattern("%v");
        auto logger = std::make_shared<spdlog::logger>("tvpack", sink);
        logger->set_level(spdlog::level::err);
        auto console = std::make_shared<spdlog::logger>("tvpack-console", sink);
        console->set_level(consoleLevel);
        Log::GetCoreLogger() = logger;
        Log::GetClientLogger() = logger;
        Log::GetClientConsoleLogger() = console;
    }
    ~EngineErrorsTo()
    {
        Log::GetCoreLogger() = m_Core;
        Log::GetClientLogger() = m_Client;
        Log::GetClientConsoleLogger() = m_ClientConsole;
    }
    EngineErrorsTo(const EngineErrorsTo&) = delete;
    EngineErrorsTo& operator=(const EngineErrorsTo&) = delete;

private:
    std::shared_ptr<spdlog::logger> m_Core;
    std::shared_ptr<spdlog::logger> m_Client;
    std::shared_ptr<spdlog::logger> m_ClientConsole;
};

} // namespace Tovin
