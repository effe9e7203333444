#pragma once

#include <cstdint>

namespace Tovin {

enum class LogSeverity : uint8_t { Trace = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

// Filter of one log tag: a message passes when the tag is enabled and its level is at least the filter.
struct TagSettings {
    bool Enabled = true;
    LogSeverity LevelFilter = LogSeverity::Trace;

    bool operator==(const TagSettings&) const = default;
};

} // namespace Tovin
