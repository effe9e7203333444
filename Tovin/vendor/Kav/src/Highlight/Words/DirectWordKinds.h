#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Highlight/Words/WordSet.h"

namespace Kav {

// The answers of a WordKinds, for an identifier the tokenizer has just scanned, with one probe and no loop: the
// slot is a multiply and a shift of the word's first eight bytes and its length, and the multiplier is chosen
// when the table is built so that no two entries share a slot. A word is then its slot's entry or no entry at all. The bytes
// past the eighth of a longer entry are kept apart and compared only when the first eight and the length match.
class DirectWordKinds {
public:
    DirectWordKinds() = default;
    explicit DirectWordKinds(const WordKinds& kinds);

    // WordKinds::of for the `length` bytes of `text` at `start` (inside the text).
    [[gnu::always_inline]] uint8_t of(std::string_view text, size_t start, size_t length) const
    {
        if (length - 1 >= m_LongestWord) // empty or longer than every entry
            return 0;
        const char* word = text.data() + start;
        uint64_t key = 0;
        if (std::endian::native == std::endian::little && start + 8 <= text.size()) [[likely]] {
            std::memcpy(&key, word, 8);
            if (length < 8)
                key &= (uint64_t(1) << (8 * length)) - 1;
        } else {
            key = keyOf(std::string_view(word, length));
        }
        const Slot& slot = m_Slots[slotOf(key, length)];
        if (slot.key != key || slot.length != length)
            return 0;
        if (length > 8 && std::memcmp(m_Tails.data() + slot.tail, word + 8, length - 8) != 0)
            return 0;
        return slot.bits;
    }

    // The same, first screened by the word's first byte and length: for a tokenizer whose words are mostly in
    // no table (its identifiers), which then knows it from the byte it has just read, without waiting for the
    // slot's multiply and load.
    [[gnu::always_inline]] uint8_t screenedOf(std::string_view text, size_t start, size_t length) const
    {
        if (length == 0 || !((m_Lengths[uint8_t(text[start])] >> std::min<size_t>(length, 31)) & 1))
            return 0;
        return of(text, start, length);
    }

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t tail = 0; // where the bytes past the eighth start in m_Tails
        uint16_t length = 0; // 0: no entry
        uint8_t bits = 0;
    };

    // The first eight bytes of the word (fewer for a shorter one), the first in the lowest byte.
    static uint64_t keyOf(std::string_view word)
    {
        uint64_t key = 0;
        for (size_t i = 0; i < word.size() && i < 8; ++i)
            key |= uint64_t(uint8_t(word[i])) << (8 * i);
        return key;
    }
    // The length goes into the top byte, so that two entries whose first eight bytes are the same can part.
    size_t slotOf(uint64_t key, size_t length) const
    {
        return size_t(((key ^ (uint64_t(length) << 56)) * m_Multiplier) >> m_Shift);
    }

    // A table with one free slot for its one word, so that a lookup in a default table answers nothing.
    std::vector<Slot> m_Slots = std::vector<Slot>(1);
    std::string m_Tails;
    // By first byte, the lengths of its entries: bit n for length n, bit 31 for 31 and longer.
    std::vector<uint32_t> m_Lengths = std::vector<uint32_t>(256);
    uint64_t m_Multiplier = 0;
    unsigned m_Shift = 63;
    size_t m_LongestWord = 0;
};

// A DirectWordKinds asked through screenedOf, for the word routines that take any table with an `of`.
struct ScreenedWordKinds {
    const DirectWordKinds& table;
    [[gnu::always_inline]] uint8_t of(std::string_view text, size_t start, size_t length) const
    {
        return table.screenedOf(text, start, length);
    }
};

} // namespace Kav
