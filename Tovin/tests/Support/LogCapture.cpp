#include "Support/LogCapture.h"

#include <sstream>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "Tovin/Core/Log.h"

namespace Tovin::Testing {

struct LogCapture::State {
    std::ostringstream Stream;
    std::ostringstream ConsoleStream;
    std::shared_ptr<spdlog::logger> PreviousCore;
    std::shared_ptr<spdlog::logger> PreviousClient;
    std::shared_ptr<spdlog::logger> PreviousCoreConsole;
    std::shared_ptr<spdlog::logger> PreviousClientConsole;
};

namespace {
    std::shared_ptr<spdlog::logger> MakeCaptureLogger(std::ostringstream& stream)
    {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);
        sink->set_pattern("%l: %v");
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        logger->set_level(spdlog::level::trace);
        return logger;
    }
}

LogCapture::LogCapture() : m_State(std::make_unique<State>())
{
    auto logger = MakeCaptureLogger(m_State->Stream);
    auto console = MakeCaptureLogger(m_State->ConsoleStream);
    m_State->PreviousCore = Log::GetCoreLogger();
    m_State->PreviousClient = Log::GetClientLogger();
    m_State->PreviousCoreConsole = Log::GetCoreConsoleLogger();
    m_State->PreviousClientConsole = Log::GetClientConsoleLogger();
    Log::GetCoreLogger() = logger;
    Log::GetClientLogger() = logger;
    Log::GetCoreConsoleLogger() = console;
    Log::GetClientConsoleLogger() = console;
}

LogCapture::~LogCapture()
{
    Log::GetCoreLogger() = m_State->PreviousCore;
    Log::GetClientLogger() = m_State->PreviousClient;
    Log::GetCoreConsoleLogger() = m_State->PreviousCoreConsole;
    Log::GetClientConsoleLogger() = m_State->PreviousClientConsole;
}

std::string LogCapture::Text() const { return m_State->Stream.str(); }

std::string LogCapture::ConsoleText() const { return m_State->ConsoleStream.str(); }

void LogCapture::Clear()
{
    m_State->Stream.str({});
    m_State->ConsoleStream.str({});
}

} // namespace Tovin::Testing
