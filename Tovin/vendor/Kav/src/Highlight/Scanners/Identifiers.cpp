// Identifier classification: each language's word routine consumes one word and decides its kind by its
// word tables, then by the previous significant token and the next non-blank byte.
#include <cstdint>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Scanners/JsxIdentifier.h"
#include "Highlight/Scanners/TsxIdentifier.h"
#include "Highlight/Scanners/WordGroups.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"

namespace Kav {

HighlightToken TsxHighlight::lexIdentifier(std::string_view text, size_t& pos, const HighlightToken* previous) const
{
    uint8_t sets = 0;
    return lexTsxWord(
        wordKinds, text, pos, previous, [&] { return keywordGroups(text, previous, TsxTokenKind::Keyword, wordKinds); },
        sets);
}

HighlightToken JsxHighlight::lexIdentifier(std::string_view text, size_t& pos) const
{
    return lexJsxWord(wordKinds, text, pos);
}

} // namespace Kav
