#pragma once

// The TSX word routine, inline: the member (Scanners/Identifiers.cpp) and the tokenizer's code state share
// it, the tokenizer with the keyword groups of the keyword before the word remembered from that keyword's own
// lookup instead of a second one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokens/TsxHighlight.h"

namespace Kav {

// One word from `pos` (a letter, '_' or '$'), by the tables (TsxHighlight::wordKinds or its one-probe copy
// directKinds: anything with WordKinds::of), the previous
// significant token and the next non-blank byte. `previousGroups()` gives the table bits of the previous
// token's text; it is asked only when that token is a keyword. `sets` receives the word's own bits.
template <typename Kinds, typename PreviousGroups>
[[gnu::always_inline]] inline HighlightToken lexTsxWord(const Kinds& wordKinds, std::string_view text, size_t& pos,
                                                        const HighlightToken* previous, PreviousGroups previousGroups,
                                                        uint8_t& sets)
{
    using namespace Chars;
    using namespace TsxTokenKind;
    const size_t start = pos;
    pos = skipWord<true>(text, pos);
    const size_t length = pos - start;
    auto token = [&](int32_t kind) { return HighlightToken { kind, start, length }; };
    if (length == 0) {
        sets = 0;
        return token(Other);
    }
    sets = wordKinds.of(text, start, length);
    if ((sets & (TsxWords::Keyword | TsxWords::KeywordBeforeName)) == TsxWords::Keyword)
        return token(Keyword);
    const char next = nextNonBlank(text, pos, isBlank);
    if ((sets & TsxWords::Keyword) && (isLetter(next) || next == '_' || next == '$'))
        return token(Keyword);
    if (sets & TsxWords::Type)
        return token(Type);
    const bool capital = isUpper(text[start]);
    const uint8_t groups = previous && previous->kind == Keyword ? previousGroups() : 0;
    if (groups & TsxWords::NamesClass)
        return token(ClassName);
    if (groups & TsxWords::NamesType)
        return token(Type);
    if (groups & TsxWords::NamesFunction)
        return token(Function);
    if ((groups & TsxWords::NamesCalled) && (next == '(' || next == '<'))
        return token(Function);
    if (groups & TsxWords::NamesSupertype)
        return token(Type);
    if (previous && previous->kind == Colon)
        return token(Type);
    if (next == '(')
        return token(capital ? ClassName : Function);
    if (next == '.')
        return token(capital ? ClassName : Identifier);
    if (next == '<')
        return token(capital ? Type : Function);
    return token(capital ? Type : Identifier);
}

} // namespace Kav
