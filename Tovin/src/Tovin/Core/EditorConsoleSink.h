#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "Tovin/Core/EditorLog.h"

namespace Tovin {

// spdlog sink that feeds the in-engine console store. Included only by the logging implementation.
class EditorConsoleSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit EditorConsoleSink(int32_t kind, uint32_t bufferCapacity = 1);

    // Short form of a console line: cut at the first space at index 100 or later, followed by "...".
    static std::string ShortenMessage(const std::string& text);
    static uint16_t CategoryFromLevel(spdlog::level::level_enum level);

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    int32_t m_Kind;
    uint32_t m_Capacity;
    std::vector<ConsoleLogEntry> m_Buffer;
    uint32_t m_Count = 0;
};

} // namespace Tovin
