#include "InternalCalls.g.h"
#include "Tovin/Core/Log.h"

namespace Tovin::InternalCalls {

// Flags 1 trace, 2 and 4 info, 8 warn, 16 error; any other writes nothing. The text is the script's own:
// written as it is, untagged, to the application's log. The String is freed in every case; a null text
// writes nothing.
void Log_LogMessage(int32_t level, Brenn::String message)
{
    if (message.IsNull())
        return;
    std::string text(message);
    message.Free();
    LogSeverity severity;
    switch (level) {
    case 1: severity = LogSeverity::Trace; break;
    case 2:
    case 4: severity = LogSeverity::Info; break;
    case 8: severity = LogSeverity::Warn; break;
    case 16: severity = LogSeverity::Error; break;
    default: return;
    }
    Log::Write(Log::Type::Client, severity, text);
}

} // namespace Tovin::InternalCalls
