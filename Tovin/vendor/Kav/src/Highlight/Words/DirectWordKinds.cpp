#include "Highlight/Words/DirectWordKinds.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Kav {

DirectWordKinds::DirectWordKinds(const WordKinds& kinds)
{
    std::vector<std::pair<std::string_view, uint8_t>> entries;
    kinds.forEach([&](std::string_view word, uint8_t bits) { entries.emplace_back(word, bits); });
    if (entries.empty())
        return;
    for (const auto& [word, bits] : entries) {
        if (word.size() > UINT16_MAX)
            throw std::logic_error("DirectWordKinds: a word longer than a slot can say");
        m_LongestWord = std::max(m_LongestWord, word.size());
        if (!word.empty())
            m_Lengths[uint8_t(word[0])] |= uint32_t(1) << std::min<size_t>(word.size(), 31);
    }
    // At least eight slots per entry: a multiplier that gives every entry a slot of its own then turns up within
    // a few hundred tries. A table that finds none grows. A try marks the slots it takes in a bit set; the
    // table is written once a multiplier parts all the entries.
    std::vector<uint64_t> taken;
    for (unsigned slotBits = unsigned(std::bit_width(entries.size() * 8 - 1)); slotBits <= 20; ++slotBits) {
        m_Shift = 64 - slotBits;
        uint64_t state = 0x243F6A8885A308D3ull;
        for (int attempt = 0; attempt < 4096; ++attempt) {
            // splitmix64: a fixed sequence of odd multipliers, so that every build makes the same table.
            state += 0x9E3779B97F4A7C15ull;
            uint64_t mixed = state;
            mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
            mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
            m_Multiplier = (mixed ^ (mixed >> 31)) | 1;
            taken.assign(((size_t(1) << slotBits) + 63) / 64, 0);
            bool parted = true;
            for (const auto& [word, bits] : entries) {
                const size_t slot = slotOf(keyOf(word), word.size());
                const uint64_t bit = uint64_t(1) << (slot % 64);
                if (taken[slot / 64] & bit) {
                    parted = false;
                    break;
                }
                taken[slot / 64] |= bit;
            }
            if (!parted)
                continue;
            m_Slots.assign(size_t(1) << slotBits, Slot {});
            for (const auto& [word, bits] : entries) {
                m_Slots[slotOf(keyOf(word), word.size())] = {
                    keyOf(word), uint32_t(m_Tails.size()), uint16_t(word.size()), bits
                };
                if (word.size() > 8)
                    m_Tails.append(word.substr(8));
            }
            return;
        }
    }
    throw std::logic_error("DirectWordKinds: no multiplier gives each word a slot of its own");
}

} // namespace Kav
