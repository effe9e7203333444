#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "Tovin/Core/LogTypes.h"

namespace spdlog { class logger; }

namespace Tovin {

// Static logging facade. Any thread may log; the tag table is guarded.
class Log {
public:
    enum class Type : uint8_t { Core = 0, Client = 1 };

    using TagTable = std::map<std::string, TagSettings, std::less<>>;

    static void Init();
    static void Shutdown();

    static std::shared_ptr<spdlog::logger>& GetCoreLogger();
    static std::shared_ptr<spdlog::logger>& GetClientLogger();
    static std::shared_ptr<spdlog::logger>& GetCoreConsoleLogger();
    static std::shared_ptr<spdlog::logger>& GetClientConsoleLogger();
    static std::shared_ptr<spdlog::logger>& GetHubLogger();

    // The 21 built-in tag filters; Init copies them into the live table.
    static const TagTable& DefaultTagFilterTable();
    // Snapshot of the live table.
    static TagTable GetTagFilterTable();
    static void SetTagFilterTable(TagTable table);
    static void SetTagSettings(std::string_view tag, TagSettings settings);
    static bool HasTag(std::string_view tag);

    // Filter check; an unknown tag is added as {enabled, Trace} and passes.
    static bool ShouldLog(std::string_view tag, LogSeverity level);

    template <typename... Args>
    static void PrintMessageTag(Type type, LogSeverity level, std::string_view tag, fmt::format_string<Args...> format, Args&&... args)
    {
        if (!ShouldLog(tag, level))
            return;
        // "[{0}] {1}" with the tag and the text, built in one stack buffer and handed to spdlog unformatted.
        fmt::memory_buffer line;
        AppendTag(line, tag);
        fmt::format_to(fmt::appender(line), format, std::forward<Args>(args)...);
        Write(type, level, std::string_view(line.data(), line.size()));
    }

    template <typename... Args>
    static void PrintMessage(Type type, LogSeverity level, fmt::format_string<Args...> format, Args&&... args)
    {
        if (!ShouldLog({}, level))
            return;
        fmt::memory_buffer text;
        fmt::format_to(fmt::appender(text), format, std::forward<Args>(args)...);
        Write(type, level, std::string_view(text.data(), text.size()));
    }

    // User-facing messages on the console-feeding twin loggers (no tag filter).
    template <typename... Args>
    static void PrintConsoleMessage(Type type, LogSeverity level, fmt::format_string<Args...> format, Args&&... args)
    {
        WriteConsole(type, level, fmt::format(format, std::forward<Args>(args)...));
    }

    template <typename... Args>
    static void PrintVerifyMessage(Type type, std::string_view prefix, fmt::format_string<Args...> format, Args&&... args)
    {
        WriteVerify(type, fmt::format("{0}: {1}", prefix, fmt::format(format, std::forward<Args>(args)...)));
    }
    static void PrintVerifyMessage(Type type, std::string_view prefix) { WriteVerify(type, std::string(prefix)); }

    // "Verify Failed (<path below the repository root, no extension>:<line>) "
    static std::string MakeVerifyPrefix(std::string_view file, int line);

    // The calling thread's last Verify text (empty when there was none).
    static const std::string& GetLastErrorText();

    static void AppendTag(fmt::memory_buffer& line, std::string_view tag);
    static void WriteTagged(Type type, LogSeverity level, std::string_view tag, std::string_view text);
    static void Write(Type type, LogSeverity level, std::string_view text);
    static void WriteConsole(Type type, LogSeverity level, std::string_view text);
    static void WriteVerify(Type type, std::string text);

    static void FlushAll();
};

// Flushes the loggers, tells the user and ends the process with exit code 1. Never returns.
[[noreturn]] void FatalError();

} // namespace Tovin

#define TV_LOG_TAG_(type, level, tag, ...) ::Tovin::Log::PrintMessageTag(::Tovin::Log::Type::type, ::Tovin::LogSeverity::level, tag, __VA_ARGS__)
#define TV_LOG_(type, level, ...) ::Tovin::Log::PrintMessage(::Tovin::Log::Type::type, ::Tovin::LogSeverity::level, __VA_ARGS__)

// Engine side, tagged
#define TV_CORE_TRACE_TAG(tag, ...) TV_LOG_TAG_(Core, Trace, tag, __VA_ARGS__)
#define TV_CORE_INFO_TAG(tag, ...)  TV_LOG_TAG_(Core, Info, tag, __VA_ARGS__)
#define TV_CORE_WARN_TAG(tag, ...)  TV_LOG_TAG_(Core, Warn, tag, __VA_ARGS__)
#define TV_CORE_ERROR_TAG(tag, ...) TV_LOG_TAG_(Core, Error, tag, __VA_ARGS__)
#define TV_CORE_FATAL_TAG(tag, ...) TV_LOG_TAG_(Core, Fatal, tag, __VA_ARGS__)

// Engine side, untagged
#define TV_CORE_TRACE(...) TV_LOG_(Core, Trace, __VA_ARGS__)
#define TV_CORE_INFO(...)  TV_LOG_(Core, Info, __VA_ARGS__)
#define TV_CORE_WARN(...)  TV_LOG_(Core, Warn, __VA_ARGS__)
#define TV_CORE_ERROR(...) TV_LOG_(Core, Error, __VA_ARGS__)
#define TV_CORE_FATAL(...) TV_LOG_(Core, Fatal, __VA_ARGS__)

// Client side
#define TV_TRACE_TAG(tag, ...) TV_LOG_TAG_(Client, Trace, tag, __VA_ARGS__)
#define TV_INFO_TAG(tag, ...)  TV_LOG_TAG_(Client, Info, tag, __VA_ARGS__)
#define TV_WARN_TAG(tag, ...)  TV_LOG_TAG_(Client, Warn, tag, __VA_ARGS__)
#define TV_ERROR_TAG(tag, ...) TV_LOG_TAG_(Client, Error, tag, __VA_ARGS__)
#define TV_FATAL_TAG(tag, ...) TV_LOG_TAG_(Client, Fatal, tag, __VA_ARGS__)
#define TV_TRACE(...) TV_LOG_(Client, Trace, __VA_ARGS__)
#define TV_INFO(...)  TV_LOG_(Client, Info, __VA_ARGS__)
#define TV_WARN(...)  TV_LOG_(Client, Warn, __VA_ARGS__)
#define TV_ERROR(...) TV_LOG_(Client, Error, __VA_ARGS__)
#define TV_FATAL(...) TV_LOG_(Client, Fatal, __VA_ARGS__)

// User-facing messages through the console-feeding client twin
#define TV_CONSOLE_LOG_TRACE(...) ::Tovin::Log::PrintConsoleMessage(::Tovin::Log::Type::Client, ::Tovin::LogSeverity::Trace, __VA_ARGS__)
#define TV_CONSOLE_LOG_INFO(...)  ::Tovin::Log::PrintConsoleMessage(::Tovin::Log::Type::Client, ::Tovin::LogSeverity::Info, __VA_ARGS__)
#define TV_CONSOLE_LOG_WARN(...)  ::Tovin::Log::PrintConsoleMessage(::Tovin::Log::Type::Client, ::Tovin::LogSeverity::Warn, __VA_ARGS__)
#define TV_CONSOLE_LOG_ERROR(...) ::Tovin::Log::PrintConsoleMessage(::Tovin::Log::Type::Client, ::Tovin::LogSeverity::Error, __VA_ARGS__)
#define TV_CONSOLE_LOG_FATAL(...) ::Tovin::Log::PrintConsoleMessage(::Tovin::Log::Type::Client, ::Tovin::LogSeverity::Fatal, __VA_ARGS__)
