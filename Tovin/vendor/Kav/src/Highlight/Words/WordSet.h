#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstddef>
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
        list(word, value);
    }

    // Replaces the value of a word already there.
    void insertOr(std::string_view word, Value value)
    {
        if (const Value* slot = find(word)) {
            *const_cast<Value*>(slot) = value;
            for (Listed& entry : m_Listed)
                if (entry.word == word)
                    entry.value = value;
        }
    }

    // The longest entry of at most `maxLength` bytes that `text` holds at `start` (inside the text): its value,
    // and its length in `length`; nullptr when there is none. The entries of one first byte are compared
    // longest first, so the first that matches is the answer and no shorter candidate is tried.
    const Value* longestPrefix(std::string_view text, size_t start, size_t maxLength, size_t& length) const
    {
        const uint8_t first = uint8_t(text[start]);
        const size_t available = std::min(maxLength, text.size() - start);
        const char* at = text.data() + start;
        for (size_t i = m_FirstOffsets[first]; i < m_FirstOffsets[first + 1]; ++i) {
            const Listed& entry = m_Listed[i];
            const size_t n = entry.word.size();
            if (n <= available && sameBytes(at, entry.word.data(), n)) {
                length = n;
                return &entry.value;
            }
        }
        return nullptr;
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

    // find() for the `length` bytes of `text` at `start` (inside the text), which may read the text past the
    // word: the key is one load where eight bytes remain, and the byte filter is left out, so that a word
    // costs the probe alone (a miss mostly ends at the first slot, at most a quarter of them being used).
    const Value* findIn(std::string_view text, size_t start, size_t length) const
    {
        if (std::endian::native != std::endian::little || length - 1 >= m_LongestWord || start + 8 > text.size())
            return find(text.substr(start, length));
        uint64_t key = load<uint64_t>(text.data() + start);
        if (length < 8)
            key &= (uint64_t(1) << (8 * length)) - 1;
        const size_t mask = m_Slots.size() - 1;
        for (size_t slot = hash(key, length) & mask;; slot = (slot + 1) & mask) {
            const Slot& entry = m_Slots[slot];
            if (entry.word.empty())
                return nullptr;
            if (entry.key == key && entry.word.size() == length
                && (length <= 8 || std::memcmp(entry.word.data(), text.data() + start, length) == 0))
                return &entry.value;
        }
    }
    size_t size() const { return m_Count; }
    // Calls `visit(word, value)` for every entry.
    template <typename Visit>
    void forEach(Visit visit) const
    {
        for (const Listed& entry : m_Listed)
            visit(entry.word, entry.value);
    }

private:
    static constexpr size_t FilteredBytes = 3;

    struct Slot {
        uint64_t key = 0;
        std::string_view word;
        Value value {};
    };
    struct Listed {
        std::string_view word;
        Value value;
    };

    // Operators are a few bytes long: a loop beats a call.
    static bool sameBytes(const char* a, const char* b, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    // Keeps the entries ordered by first byte, the longer first among those of one first byte.
    void list(std::string_view word, Value value)
    {
        const uint8_t first = uint8_t(word[0]);
        size_t at = m_FirstOffsets[first];
        while (at < m_FirstOffsets[first + 1] && m_Listed[at].word.size() >= word.size())
            ++at;
        m_Listed.insert(m_Listed.begin() + std::ptrdiff_t(at), Listed { word, value });
        for (size_t byte = size_t(first) + 1; byte < m_FirstOffsets.size(); ++byte)
            ++m_FirstOffsets[byte];
    }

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
    // Every entry, by first byte and then longest first; those of first byte b are [m_FirstOffsets[b],
    // m_FirstOffsets[b + 1]).
    std::vector<Listed> m_Listed;
    std::array<uint32_t, 257> m_FirstOffsets {};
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
    // The same for the `length` bytes of `text` at `start` (findIn).
    uint8_t of(std::string_view text, size_t start, size_t length) const
    {
        const uint8_t* bits = findIn(text, start, length);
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
        for (const auto& [text, kind] : entries) {
            const uint8_t first = uint8_t(text[0]);
            if (text.size() == 1 && !m_HasAlone[first]) {
                m_HasAlone[first] = true;
                m_AloneKind[first] = *find(text);
            }
            if (text.size() > 1)
                m_Longer[first] |= uint64_t(1) << (uint8_t(text[1]) & 63);
        }
    }

    // The kind of the one-byte entry `c` when no longer entry starts with `c` then `next`, so that it is the
    // longest match there (one load and a bit test for most operator bytes); nullptr when `c` is no entry or
    // a longer one may start there (second bytes are told apart by their low six bits only), where
    // `longestPrefix` decides.
    const int32_t* alone(char c, char next) const
    {
        const uint8_t first = uint8_t(c);
        if (!m_HasAlone[first] || ((m_Longer[first] >> (uint8_t(next) & 63)) & 1))
            return nullptr;
        return &m_AloneKind[first];
    }

    // Whether some entry starts with `c`: a byte that starts none is no operator, alone or with what follows.
    bool startsAny(char c) const
    {
        const uint8_t first = uint8_t(c);
        return m_HasAlone[first] || m_Longer[first] != 0;
    }

private:
    std::array<int32_t, 256> m_AloneKind {};
    std::array<bool, 256> m_HasAlone {};
    std::array<uint64_t, 256> m_Longer {};
};

} // namespace Kav
