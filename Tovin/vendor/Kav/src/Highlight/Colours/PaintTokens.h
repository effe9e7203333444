#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/HighlightColor.h"
#include "Highlight/Tokens/HighlightToken.h"

namespace Kav {

// The colour of every kind, chosen once per pass: the language's choice for the kinds below 64 (every
// language's codes), the text colour's choice for any other.
class KindColorTable {
public:
    template <typename ColorOf>
    explicit KindColorTable(ColorOf colorOf)
    {
        for (int32_t kind = 0; kind < int32_t(m_Colors.size()); ++kind)
            m_Colors[size_t(kind)] = colorOf(kind);
        m_Other = colorOf(-1);
    }
    HighlightColor operator()(int32_t kind) const
    {
        return kind >= 0 && kind < int32_t(m_Colors.size()) ? m_Colors[size_t(kind)] : m_Other;
    }

private:
    std::array<HighlightColor, 64> m_Colors;
    HighlightColor m_Other;
};

// Writes each token's colour over its bytes at `offset` + token start, leaving out every index at or past the
// buffer's end; the buffer never grows here. Returns the number of entries written.
template <typename ColorOf>
size_t paintTokens(std::span<const HighlightToken> tokens, std::vector<HighlightColor>& buffer, size_t offset, ColorOf colorOf)
{
    size_t written = 0;
    for (const HighlightToken& token : tokens) {
        if (token.length == 0)
            continue;
        const size_t begin = offset + size_t(token.start);
        if (begin >= buffer.size())
            continue;
        const size_t end = std::min(buffer.size(), begin + size_t(token.length));
        const HighlightColor color = colorOf(token.kind);
        for (size_t i = begin; i < end; ++i)
            buffer[i] = color;
        written += end - begin;
    }
    return written;
}

// The text from the start position on; an offset past the end gives nothing.
inline std::string_view textFrom(const std::string& content, int32_t startPos)
{
    const size_t offset = startPos < 0 ? 0 : size_t(startPos);
    return offset >= content.size() ? std::string_view {} : std::string_view(content).substr(offset);
}

} // namespace Kav
