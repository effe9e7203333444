#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>

#include "Core/HighlightColor.h"

namespace Kav {

constexpr HighlightColor TransparentBlack { 0.0f, 0.0f, 0.0f, 0.0f };
constexpr HighlightColor OpaqueWhite { 1.0f, 1.0f, 1.0f, 1.0f };
constexpr HighlightColor CommentGrey { 0.5f, 0.5f, 0.5f, 1.0f };

// Red, green and blue at 80 percent, alpha unchanged: operators and punctuation of several languages.
constexpr HighlightColor dimmed(HighlightColor text) { return { text.r * 0.8f, text.g * 0.8f, text.b * 0.8f, text.a }; }

// One read of a language's colour refresh: the slot, its theme key and its fallback, which is either a
// constant or (fallbackSlot >= 0) the colour an earlier read of the same pass settled.
struct ColorSlotRead {
    int slot;
    const char* key;
    int fallbackSlot;
    HighlightColor fallback;
};

using ColorReader = std::function<HighlightColor(const char* key, HighlightColor fallback)>;

// Reads the slots in the table's order through `read`.
template <size_t N>
void readColorSlots(std::array<HighlightColor, N>& slots, std::span<const ColorSlotRead> reads, const ColorReader& read)
{
    for (const ColorSlotRead& entry : reads) {
        const HighlightColor fallback = entry.fallbackSlot >= 0 ? slots[size_t(entry.fallbackSlot)] : entry.fallback;
        slots[size_t(entry.slot)] = read(entry.key, fallback);
    }
}

} // namespace Kav
