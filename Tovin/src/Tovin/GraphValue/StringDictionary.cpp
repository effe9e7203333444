/*
 * Keeps strings in one growing buffer and hands out handles that encode where each starts, with a
 * hash map to find repeats. Views returned by a lookup point into that buffer, so adding,
 * replacing or clearing text can invalidate them.
 */
#include "Tovin/GraphValue/StringDictionary.h"

#include <cstring>

#include "Tovin/GraphValue/Error.h"

namespace Tovin::GraphValue {

uint32_t StringDictionary::Intern(std::string_view text)
{
    if (text.empty())
        return 0;
    auto it = m_Handles.find(std::string(text));
    if (it != m_Handles.end())
        return it->second;
    // Interning "ab" and then "c" gives handles 1 and 4, as "ab" and its 0 byte fill offsets 0 to
    // 2.
    uint32_t handle = uint32_t(m_Text.size()) + 1;
    m_Text.append(text);
    m_Text.push_back('\0');
    m_Handles.emplace(std::string(text), handle);
    return handle;
}

std::string_view StringDictionary::GetString(uint32_t handle) const
{
    if (handle == 0)
        return {};
    if (handle - 1 >= m_Text.size())
        throw Error("Unknown string");
    const char* start = m_Text.data() + (handle - 1);
    // The text is 0-terminated (an invariant of Intern and SetText), so strlen stays inside it.
    return std::string_view(start, std::strlen(start));
}

void StringDictionary::SetText(std::string text)
{
    m_Text = std::move(text);
    m_Handles.clear();
    size_t offset = 0;
    while (offset < m_Text.size()) {
        size_t end = m_Text.find('\0', offset);
        if (end == std::string::npos)
            break;
        // Empty runs get no entry, and emplace leaves an existing one alone, so a repeated text
        // keeps its first handle.
        if (end > offset)
            m_Handles.emplace(m_Text.substr(offset, end - offset), uint32_t(offset) + 1);
        offset = end + 1;
    }
}

void StringDictionary::Clear()
{
    m_Text.clear();
    m_Handles.clear();
}

} // namespace Tovin::GraphValue
