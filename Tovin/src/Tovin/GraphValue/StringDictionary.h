#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Tovin::GraphValue {

// The strings of one value: their text back to back, each followed by a 0 byte. A handle is 1 + the byte
// offset of a string's first character; 0 is the empty string and is never stored.
class StringDictionary {
public:
    // The existing handle when the text is already stored.
    uint32_t Intern(std::string_view text);
    // "Unknown string" for a handle beyond the text.
    std::string_view GetString(uint32_t handle) const;

    const std::string& GetText() const { return m_Text; }
    // Replaces the text (the byte form's string block); the caller has checked that it ends in a 0 byte.
    void SetText(std::string text);
    bool IsEmpty() const { return m_Text.empty(); }
    void Clear();

private:
    std::string m_Text;
    // Text -> handle of its first occurrence.
    std::unordered_map<std::string, uint32_t> m_Handles;
};

} // namespace Tovin::GraphValue
