#pragma once

#include <memory>
#include <mutex>
#include <ostream>
#include <string_view>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "Tovin/Core/Log.h"

namespace Tovin {

// Errors go to one stream and the graph compilers' progress lines ("[Motion] Graph has been compiled.",
// "[SoundGraph] Compiling graph...") to another; every other message is dropped.
class ErrorsAndGraphProgressSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    ErrorsAndGraphProgressSink(std::ostream& err, std::ostream* progress) : m_Err(err), m_Progress(progress) {}

protected:
    void sink_it_(const spdlog::details::log_msg& message) override
    {
        const std::string_view text(message.payload.data(), message.payload.size());
        if (message.level >= spdlog::level::err)
            m_Err << text << '\n';
        else if (m_Progress && message.level == spdlog::level::info && IsGraphProgress(text))
            *m_Progress << text << '\n';
    }
    void flush_() override { m_Err.flush(); }

private:
    static bool IsGraphProgress(std::string_view text)
    {
        if (text == "[SoundGraph] Compiling graph..." || text.starts_with("[SoundGraph] Graph has been compiled into "))
            return true;
        const bool graph = text.starts_with("[Motion] ") || text.starts_with("[Animation] ");
        return graph && (text.ends_with("] Compiling graph...") || text.ends_with("] Graph has been compiled."));
    }

    std::ostream& m_Err;
    std::ostream* m_Progress;
};

// Sends the engine's error messages (core and client loggers) and the user-facing messages of the client
// console from consoleLevel up to `err`, one plain line each, for the lifetime of the object; with
// `progress`, the graph compiler's progress lines go there.
class EngineErrorsTo {
public:
    explicit EngineErrorsTo(std::ostream& err, spdlog::level::level_enum consoleLevel = spdlog::level::err, std::ostream* progress = nullptr)
        : m_Core(Log::GetCoreLogger()), m_Client(Log::GetClientLogger()), m_ClientConsole(Log::GetClientConsoleLogger())
    {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(err);
        sink->set_pattern("%v");
        auto filtered = std::make_shared<ErrorsAndGraphProgressSink>(err, progress);
        auto logger = std::make_shared<spdlog::logger>("tvpack", filtered);
        logger->set_level(progress ? spdlog::level::info : spdlog::level::err);
        auto console = std::make_shared<spdlog::logger>("tvpack-console", sink);
        console->set_level(consoleLevel);
        Log::GetCoreLogger() = logger;
        Log::GetClientLogger() = logger;
        Log::GetClientConsoleLogger() = console;
        if (progress) {
            // The animation graph compiler's progress lies below the "Animation" tag's usual level.
            m_Tags = Log::GetTagFilterTable();
            m_RestoreTags = true;
            Log::SetTagSettings("Animation", { true, LogSeverity::Info });
        }
    }
    ~EngineErrorsTo()
    {
        if (m_RestoreTags)
            Log::SetTagFilterTable(m_Tags);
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
    Log::TagTable m_Tags;
    bool m_RestoreTags = false;
};

} // namespace Tovin
