#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Highlight/Tokens/HighlightToken.h"
#include "Highlight/Words/WordSet.h"

namespace Kav {

// Word lists as bits of one table: bit 1 the first list, 2 the second and so on, so that one lookup says which
// lists hold a word.
template <size_t... N>
WordKinds groupsOf(const std::array<std::string_view, N>&... lists)
{
    WordKinds groups;
    uint8_t bit = 1;
    ((groups.add(lists, bit), bit = uint8_t(bit << 1)), ...);
    return groups;
}

// Which of the lists the bits of `groups` name a previous keyword is in (one lookup for all of them); 0 when
// the previous token is no keyword.
inline uint8_t keywordGroups(std::string_view text, const HighlightToken* previous, int32_t keywordKind,
                             const WordKinds& groups)
{
    if (!previous || previous->kind != keywordKind || previous->start >= text.size())
        return 0;
    const size_t start = size_t(previous->start);
    return groups.of(text, start, std::min(size_t(previous->length), text.size() - start));
}

} // namespace Kav
