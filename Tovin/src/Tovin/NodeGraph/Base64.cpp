/*
 * Converts bytes to text and back by treating three bytes as one 24-bit group that splits into
 * four 6-bit indexes into a shared alphabet. Decoding uses a reverse table built from that
 * alphabet at compile time, so the two directions cannot drift apart.
 */
#include "Tovin/NodeGraph/Base64.h"

#include <array>

namespace Tovin::Base64 {

namespace {
    constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    constexpr std::array<int8_t, 256> MakeDecodeTable()
    {
        std::array<int8_t, 256> table {};
        // Characters outside the alphabet keep -1, '=' among them, and Decode rejects the text on
        // it.
        for (int8_t& entry : table)
            entry = -1;
        for (size_t i = 0; i < Alphabet.size(); ++i)
            table[uint8_t(Alphabet[i])] = int8_t(i);
        return table;
    }
    constexpr std::array<int8_t, 256> DecodeTable = MakeDecodeTable();
}

std::string Encode(std::span<const uint8_t> bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        text.push_back(Alphabet[group >> 18]);
        text.push_back(Alphabet[(group >> 12) & 63]);
        text.push_back(Alphabet[(group >> 6) & 63]);
        text.push_back(Alphabet[group & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: the single byte 0x4D gives group 0x4D0000, indexes 19
        // and 16, and so "TQ==".
        uint32_t group = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        text.push_back(Alphabet[group >> 18]);
        text.push_back(Alphabet[(group >> 12) & 63]);
        text.push_back(rest == 2 ? Alphabet[(group >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::optional<std::vector<uint8_t>> Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Padding is looked for in the last group only; an '=' anywhere else reaches the table and
        // fails there.
        int padding = 0;
        if (last && text[i + 3] == '=')
            padding = text[i + 2] == '=' ? 2 : 1;
        uint32_t group = 0;
        for (int j = 0; j < 4; ++j) {
            // Padded places add zero bits so the shifts below stay the same: "TQ==" becomes
            // 0x4D0000 and yields one byte.
            int8_t sextet = j >= 4 - padding ? 0 : DecodeTable[uint8_t(text[i + j])];
            if (sextet < 0)
                return std::nullopt;
            group = group << 6 | uint32_t(sextet);
        }
        bytes.push_back(uint8_t(group >> 16));
        if (padding < 2)
            bytes.push_back(uint8_t(group >> 8));
        if (padding < 1)
            bytes.push_back(uint8_t(group));
    }
    return bytes;
}

} // namespace Tovin::Base64
