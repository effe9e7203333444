#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

// Reading the null device's trace text (rhi::null::ToText): one call a line, timers and passes as markers.
namespace Tovin::Testing::NullTrace {

// The lines inside the which-th begin marker of that name up to its end, nested markers included.
inline std::vector<std::string> Section(const std::string& trace, const std::string& marker, size_t which = 0)
{
    std::vector<std::string> lines;
    std::istringstream in(trace);
    int depth = -1;
    size_t seen = 0;
    for (std::string line; std::getline(in, line);) {
        if (depth < 0) {
            if (line == "beginMarker \"" + marker + "\"" && seen++ == which)
                depth = 0;
            continue;
        }
        if (line.rfind("beginMarker", 0) == 0)
            depth++;
        else if (line == "endMarker" && depth-- == 0)
            break;
        lines.push_back(line);
    }
    return lines;
}

// The lines that start with the prefix.
inline std::vector<std::string> Lines(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

inline std::vector<std::string> Lines(const std::string& trace, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return Lines(lines, prefix);
}

// The trace line of a push of this block.
template <typename Block>
std::string Push(const Block& block)
{
    std::string line = fmt::format("setPushConstants {} {{", sizeof(Block));
    for (size_t offset = 0; offset < sizeof(Block); offset += 4) {
        uint32_t word = 0;
        std::memcpy(&word, reinterpret_cast<const uint8_t*>(&block) + offset, 4);
        line += fmt::format("{}0x{:x}", offset ? "," : "", word);
    }
    return line + "}";
}

} // namespace Tovin::Testing::NullTrace
