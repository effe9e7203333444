#include "Tovin/Core/Platform.h"

#include <cstdio>
#include <string>

#include <spdlog/logger.h>

#include "Tovin/Core/Log.h"

namespace Tovin {

int Platform::ShowMessageBox(std::string_view caption, std::string_view text, int kind)
{
    std::string line;
    line.reserve(caption.size() + text.size() + 3);
    line.append(caption).append(": ").append(text);
    // At error level, so the core log flushes it even on the way out of the fatal exit.
    if (auto logger = Log::GetCoreLogger())
        logger->log(spdlog::level::err, "{}", line);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return kind == MessageBoxYesNo ? MessageBoxResultNo : MessageBoxResultOther;
}

// There is no COM here; the calls keep the start-up order and report success.
bool Platform::InitializeCOM() { return true; }
void Platform::UninitializeCOM() {}

} // namespace Tovin
