#pragma once

// The JSX word routine, inline: the member (Scanners/Identifiers.cpp) and the tokenizer's code state, which
// meets a word at about every third token, share it.
#include <cstddef>
#include <string_view>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokens/JsxHighlight.h"

namespace Kav {

// One word from `pos` (a letter, '_' or '$'), by the table (JsxHighlight::wordKinds or its one-probe copy
// directKinds: anything with WordKinds::of): a keyword, a hook, a function when a '(' follows it, else a class
// name when it starts with a capital.
template <typename Kinds>
[[gnu::always_inline]] inline HighlightToken lexJsxWord(const Kinds& wordKinds, std::string_view text, size_t& pos)
{
    using namespace Chars;
    using namespace JsxTokenKind;
    const size_t start = pos;
    pos = skipWord<true>(text, pos);
    const size_t length = pos - start;
    const uint8_t sets = wordKinds.of(text, start, length);
    const int32_t kind = sets & 1 ? Keyword
        : sets & 2 ? ReactHook
        : nextNonBlank(text, pos, isBlank) == '(' ? Function
        : length > 0 && isUpper(text[start]) ? ClassName
        : Identifier;
    return { kind, start, length };
}

} // namespace Kav
