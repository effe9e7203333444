#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Kav {

// A highlighter's word table: exact, case-sensitive membership of whole words. The words are views of the
// static lists in Words/, so a table copies no text.
class WordSet {
public:
    WordSet() = default;
    template <size_t N>
    explicit WordSet(const std::array<std::string_view, N>& words) : m_Words(words.begin(), words.end())
    {
    }

    bool contains(std::string_view word) const { return !word.empty() && m_Words.contains(word); }
    size_t size() const { return m_Words.size(); }

private:
    std::unordered_set<std::string_view> m_Words;
};

// Operator text to the token kind it becomes; the first value listed for a key wins.
class OperatorMap {
public:
    OperatorMap() = default;
    template <size_t N>
    explicit OperatorMap(const std::array<std::pair<std::string_view, int32_t>, N>& entries)
    {
        for (const auto& [text, kind] : entries)
            m_Kinds.emplace(text, kind);
    }

    // The kind of the text, or nullptr when the table has no such operator.
    const int32_t* find(std::string_view text) const
    {
        auto found = m_Kinds.find(text);
        return found == m_Kinds.end() ? nullptr : &found->second;
    }
    bool contains(std::string_view text) const { return m_Kinds.contains(text); }
    size_t size() const { return m_Kinds.size(); }

private:
    std::unordered_map<std::string_view, int32_t> m_Kinds;
};

} // namespace Kav
