#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Kav {

// An open-addressing table of words, looked up once per scanned identifier or operator candidate: exact,
// case-sensitive membership of whole words. The keys are views of the static lists in Words/, so a table
// copies no text. A lookup first asks whether each of the word's first three bytes occurs at that place in
// some entry (most candidates end there), then compares the first eight bytes packed into one integer and the
// length, and the whole word only beyond eight bytes. At most a quarter of the slots are used, so a miss that
// passes the byte test ends within a probe or two.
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

    // Replaces the value of a word already there.
    void insertOr(std::string_view word, Value value)
    {
        if (const Value* slot = find(word))
            *const_cast<Value*>(slot) = value;
    }

    const Value* find(std::string_view word) const
    {
        const size_t size = word.size();
        if (size - 1 >= m_LongestWord) // empty or longer than every entry
            return nullptr;
        for (size_t i = 0; i < size && i < FilteredBytes; ++i)
            if (!hasByteAt(i, uint8_t(word[i])))
                return nullptr;
        const uint64_t key = packed(word);
        const size_t mask = m_Slots.size() - 1;
        for (size_t slot = hash(key, size) & mask;; slot = (slot + 1) & mask) {
            const Slot& entry = m_Slots[slot];
            if (entry.word.empty())
                return nullptr;
            if (entry.key == key && entry.word.size() == size && (size <= 8 || entry.word == word))
                return &entry.value;
        }
    }
    bool contains(std::string_view word) const { return find(word) != nullptr; }
    size_t size() const { return m_Count; }
    // The length of the longest entry that starts with `first` (0 for none).
    size_t longestStartingWith(char first) const { return m_LongestFrom[uint8_t(first)]; }

private:
    static constexpr size_t FilteredBytes = 3;

    struct Slot {
        uint64_t key = 0;
        std::string_view word;
        Value value {};
    };

    // The first eight bytes (fewer for a shorter word), the first in the lowest byte. Read with at most two
    // loads that stay inside the word (overlapping where it is shorter than their sum).
    static uint64_t packed(std::string_view word)
    {
        const char* p = word.data();
        const size_t n = word.size();
        if constexpr (std::endian::native != std::endian::little) {
            uint64_t key = 0;
            for (size_t i = 0; i < n && i < 8; ++i)
                key |= uint64_t(uint8_t(p[i])) << (8 * i);
            return key;
        }
        if (n >= 8)
            return load<uint64_t>(p);
        if (n >= 4)
            return uint64_t(load<uint32_t>(p)) | (uint64_t(load<uint32_t>(p + n - 4)) << (8 * (n - 4)));
        if (n == 0)
            return 0;
        return uint64_t(uint8_t(p[0])) | (uint64_t(uint8_t(p[n / 2])) << (8 * (n / 2)))
            | (uint64_t(uint8_t(p[n - 1])) << (8 * (n - 1)));
    }
    template <typename Word>
    static Word load(const char* p)
    {
        Word value;
        std::memcpy(&value, p, sizeof(Word));
        return value;
    }

    static size_t hash(uint64_t key, size_t size)
    {
        const uint64_t h = (key ^ (uint64_t(size) << 59)) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 31));
    }

    bool hasByteAt(size_t index, uint8_t byte) const { return (m_BytesAt[index][byte >> 6] >> (byte & 63)) & 1; }

    void place(std::string_view word, Value value)
    {
        const uint64_t key = packed(word);
        const size_t mask = m_Slots.size() - 1;
        size_t slot = hash(key, word.size()) & mask;
        while (!m_Slots[slot].word.empty())
            slot = (slot + 1) & mask;
        m_Slots[slot] = { key, word, value };
        m_LongestWord = std::max(m_LongestWord, word.size());
        uint8_t& longest = m_LongestFrom[uint8_t(word[0])];
        longest = uint8_t(std::min<size_t>(255, std::max<size_t>(longest, word.size())));
        for (size_t i = 0; i < word.size() && i < FilteredBytes; ++i)
            m_BytesAt[i][uint8_t(word[i]) >> 6] |= uint64_t(1) << (uint8_t(word[i]) & 63);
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
    // Per position of the first three: which bytes occur there in some entry.
    std::array<std::array<uint64_t, 4>, FilteredBytes> m_BytesAt {};
    std::array<uint8_t, 256> m_LongestFrom {};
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

// Which of a highlighter's word sets hold a word, one bit per set, so that an identifier needs one lookup
// however many sets its kind depends on.
class WordKinds : public WordTable<uint8_t> {
public:
    template <size_t N>
    void add(const std::array<std::string_view, N>& words, uint8_t bit)
    {
        for (std::string_view word : words) {
            if (const uint8_t* bits = find(word))
                insertOr(word, uint8_t(*bits | bit));
            else
                insert(word, bit);
        }
    }
    uint8_t of(std::string_view word) const
    {
        const uint8_t* bits = find(word);
        return bits ? *bits : 0;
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
