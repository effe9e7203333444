#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Kav {

// An open-addressing table of words, looked up once per scanned identifier or operator candidate: exact,
// case-sensitive membership of whole words. The keys are views of the static lists in Words/, so a table
// copies no text; at most a quarter of its slots are used, so a miss ends within a probe or two.
template <typename Value>
class WordTable {
public:
    WordTable() = default;

    // Adds the word unless it is there already (the first value listed wins).
    void insert(std::string_view word, Value value)
    {
        if (word.empty() || find(word))
            return;
        if ((m_Count + 1) * 4 > m_Slots.size())
            grow();
        place(word, value);
        ++m_Count;
    }

    const Value* find(std::string_view word) const
    {
        if (m_Slots.empty() || word.empty() || word.size() > m_LongestWord)
            return nullptr;
        const size_t mask = m_Slots.size() - 1;
        for (size_t slot = hash(word) & mask;; slot = (slot + 1) & mask) {
            const Slot& entry = m_Slots[slot];
            if (entry.word.empty())
                return nullptr;
            if (entry.word == word)
                return &entry.value;
        }
    }
    bool contains(std::string_view word) const { return find(word) != nullptr; }
    size_t size() const { return m_Count; }

private:
    struct Slot {
        std::string_view word;
        Value value {};
    };

    static size_t hash(std::string_view word)
    {
        uint64_t h = 1469598103934665603ull;
        for (char c : word)
            h = (h ^ uint8_t(c)) * 1099511628211ull;
        return size_t(h ^ (h >> 29));
    }

    void place(std::string_view word, Value value)
    {
        const size_t mask = m_Slots.size() - 1;
        size_t slot = hash(word) & mask;
        while (!m_Slots[slot].word.empty())
            slot = (slot + 1) & mask;
        m_Slots[slot] = { word, value };
        m_LongestWord = std::max(m_LongestWord, word.size());
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots.assign(old.empty() ? 16 : old.size() * 2, Slot {});
        for (const Slot& entry : old)
            if (!entry.word.empty())
                place(entry.word, entry.value);
    }

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
    size_t m_LongestWord = 0;
};

// A word set of a highlighter.
class WordSet : public WordTable<bool> {
public:
    WordSet() = default;
    template <size_t N>
    explicit WordSet(const std::array<std::string_view, N>& words)
    {
        for (std::string_view word : words)
            insert(word, true);
    }
};

// Operator text to the token kind it becomes.
class OperatorMap : public WordTable<int32_t> {
public:
    OperatorMap() = default;
    template <size_t N>
    explicit OperatorMap(const std::array<std::pair<std::string_view, int32_t>, N>& entries)
    {
        for (const auto& [text, kind] : entries)
            insert(text, kind);
    }
};

} // namespace Kav
