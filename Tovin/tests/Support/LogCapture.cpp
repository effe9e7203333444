#include "Support/LogCapture.h"

#include <sstream>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "Tovin/Core/Log.h"

namespace Tovin::Testing {

struct LogCapture::State {
    std::ostringstream Stream;
    std::shared_ptr<spdlog::logger> PreviousCore;
    std::shared_ptr<spdlog::logger> PreviousClient;
};

LogCapture::LogCapture() : m_State(std::make_unique<State>())
{
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_State->Stream);
    sink->set_pattern("%l: %v");
    auto logger = std::make_shared<spdlog::logger>("capture", sink);
    logger->set_level(spdlog::level::trace);
    m_State->PreviousCore = Log::GetCoreLogger();
    m_State->PreviousClient = Log::GetClientLogger();
    Log::GetCoreLogger() = logger;
    Log::GetClientLogger() = logger;
}

LogCapture::~LogCapture()
{
    Log::GetCoreLogger() = m_State->PreviousCore;
    Log::GetClientLogger() = m_State->PreviousClient;
}

std::string LogCapture::Text() const { return m_State->Stream.str(); }

void LogCapture::Clear() { m_State->Stream.str({}); }

} // namespace Tovin::Testing
