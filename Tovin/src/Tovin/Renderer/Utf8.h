#pragma once

#include <cstdint>
#include <string_view>

namespace Tovin {

// UTF-8 to UTF-32 into `out` (cleared first). Each maximal invalid subpart (an ill-formed sequence or the
// longest prefix of a valid one) becomes U+FFFD; nothing past the end of the text is read.
template <typename Container>
void DecodeUtf8(std::string_view text, Container& out)
{
    out.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            i++;
            continue;
        }
        uint32_t length = 0, codePoint = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            out.push_back(0xFFFD);
            i++;
            continue;
        }
        size_t j = 1;
        for (; j < length; j++) {
            if (i + j >= size)
                break;
            const unsigned char byte = bytes[i + j];
            const unsigned char min = j == 1 ? low : 0x80, max = j == 1 ? high : 0xBF;
            if (byte < min || byte > max)
                break;
            codePoint = codePoint << 6 | (byte & 0x3F);
        }
        out.push_back(j == length ? codePoint : 0xFFFD);
        i += j;
    }
}

} // namespace Tovin
