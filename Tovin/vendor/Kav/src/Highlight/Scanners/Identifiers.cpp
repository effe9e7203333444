// Identifier classification: each language's word routine consumes one word and decides its kind by its
// word tables, then by the previous significant token and the next non-blank byte.
#include <array>
#include <cstdint>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Scanners/JsxIdentifier.h"
#include "Highlight/Scanners/WordGroups.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"

namespace Kav {

using namespace Chars;

namespace {

    size_t wordEnd(std::string_view text, size_t pos, bool dollar)
    {
        return skipClass(text, pos, dollar ? uint8_t(Word | Dollar) : uint8_t(Word));
    }

    HighlightToken token(int32_t kind, size_t start, size_t end) { return { kind, start, end - start }; }

} // namespace

HighlightToken TsxHighlight::lexIdentifier(std::string_view text, size_t& pos, const HighlightToken* previous) const
{
    using namespace TsxTokenKind;
    const size_t start = pos;
    pos = wordEnd(text, pos, true);
    const std::string_view word = text.substr(start, pos - start);
    if (word.empty())
        return token(Other, start, pos);
    // One lookup says which tables hold the word (TsxHighlight::wordKinds); after a keyword, a second which of
    // the keyword groups hold that keyword.
    const uint8_t sets = wordKinds.of(word);
    if ((sets & (TsxWords::Keyword | TsxWords::KeywordBeforeName)) == TsxWords::Keyword)
        return token(Keyword, start, pos);
    const char next = nextNonBlank(text, pos, isBlank);
    if ((sets & TsxWords::Keyword) && (isLetter(next) || next == '_' || next == '$'))
        return token(Keyword, start, pos);
    if (sets & TsxWords::Type)
        return token(Type, start, pos);
    const bool capital = isUpper(word[0]);
    const uint8_t groups = keywordGroups(text, previous, Keyword, wordKinds);
    if (groups & TsxWords::NamesClass)
        return token(ClassName, start, pos);
    if (groups & TsxWords::NamesType)
        return token(Type, start, pos);
    if (groups & TsxWords::NamesFunction)
        return token(Function, start, pos);
    if ((groups & TsxWords::NamesCalled) && (next == '(' || next == '<'))
        return token(Function, start, pos);
    if (groups & TsxWords::NamesSupertype)
        return token(Type, start, pos);
    if (previous && previous->kind == Colon)
        return token(Type, start, pos);
    if (next == '(')
        return token(capital ? ClassName : Function, start, pos);
    if (next == '.')
        return token(capital ? ClassName : Identifier, start, pos);
    if (next == '<')
        return token(capital ? Type : Function, start, pos);
    return token(capital ? Type : Identifier, start, pos);
}

HighlightToken JsxHighlight::lexIdentifier(std::string_view text, size_t& pos) const
{
    return lexJsxWord(wordKinds, text, pos);
}

} // namespace Kav
