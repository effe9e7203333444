#include "Tovin/Core/EditorConsoleSink.h"

#include <chrono>

namespace Tovin {

EditorConsoleSink::EditorConsoleSink(int32_t kind, uint32_t bufferCapacity)
    : m_Kind(kind), m_Capacity(bufferCapacity == 0 ? 1 : bufferCapacity), m_Buffer(m_Capacity)
{
}

std::string EditorConsoleSink::ShortenMessage(const std::string& text)
{
    std::string shortText = text;
    if (shortText.size() > 100) {
        size_t space = shortText.find(' ', 100);
        if (space != std::string::npos)
            shortText.replace(space, std::string::npos, "...");
    }
    return shortText;
}

uint16_t EditorConsoleSink::CategoryFromLevel(spdlog::level::level_enum level)
{
    switch (level) {
        case spdlog::level::trace:
        case spdlog::level::debug:
        case spdlog::level::info: return ConsoleLogEntry::Info;
        case spdlog::level::warn: return ConsoleLogEntry::Warning;
        case spdlog::level::err:
        case spdlog::level::critical: return ConsoleLogEntry::Error;
        default: return ConsoleLogEntry::None;
    }
}

void EditorConsoleSink::sink_it_(const spdlog::details::log_msg& msg)
{
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    std::string longText = fmt::to_string(formatted);

    ConsoleLogEntry& entry = m_Buffer[m_Count++];
    entry.ShortMessage = ShortenMessage(longText);
    entry.LongMessage = std::move(longText);
    entry.Flags = CategoryFromLevel(msg.level);
    entry.Time = std::chrono::duration_cast<std::chrono::seconds>(msg.time.time_since_epoch()).count();

    if (m_Count == m_Capacity)
        flush_();
}

void EditorConsoleSink::flush_()
{
    for (uint32_t i = 0; i < m_Count; i++)
        EditorLog::AddMessage(m_Kind, m_Buffer[i]);
    m_Count = 0;
}

} // namespace Tovin
