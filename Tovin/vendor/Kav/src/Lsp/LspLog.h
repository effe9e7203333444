#pragma once

#include <string>

#include "Core/KavLog.h"

namespace Kav {

// The client's log lines, under the tag "LSP": 0 trace, 1 info, 2 warning, 3 error.
inline void LspLog(int level, const std::string& text)
{
    if (KavLog::isEnabled())
        KavLog::write(level, "LSP", text);
}

} // namespace Kav
