#pragma once

#include <memory>

#include <fmt/format.h>
#include <spdlog/logger.h>

#include "Tovin/Core/Log.h"

namespace Tovin::HubLog {

// The "HUB" logger (logs/HUB.log), which every hub and sign-in diagnostic goes to; nothing before Log::Init.
// No line carries a token, a code, the verifier or a form body.
template <typename... Args>
void Write(spdlog::level::level_enum level, fmt::format_string<Args...> format, Args&&... args)
{
    const std::shared_ptr<spdlog::logger>& logger = Log::GetHubLogger();
    if (logger)
        logger->log(level, fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) { Write(spdlog::level::info, format, std::forward<Args>(args)...); }
template <typename... Args>
void Warn(fmt::format_string<Args...> format, Args&&... args) { Write(spdlog::level::warn, format, std::forward<Args>(args)...); }
template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) { Write(spdlog::level::err, format, std::forward<Args>(args)...); }

} // namespace Tovin::HubLog
