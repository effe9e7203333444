/*
 * Walks the bytes once from front to back: the lead byte fixes a sequence's length and the range
 * its second byte may take, and the first misfit ends the check. Empty text is valid.
 */
#include "Tovin/Parquet/Utf8.h"

#include <cstdint>

namespace Tovin::Parquet {

bool IsValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        uint8_t low = 0x80, high = 0xBF; // range of the first continuation byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            else if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            else if (lead == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            // 80 to BF is a continuation byte with no lead, C0 and C1 could only begin overlong
            // forms, and F5 and up would pass U+10FFFF.
            return false;
        }
        // Keeps the reads below inside the text when a sequence is cut off at its end; i < size
        // holds here, so the subtraction can't wrap.
        if (size - i < length)
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

} // namespace Tovin::Parquet
