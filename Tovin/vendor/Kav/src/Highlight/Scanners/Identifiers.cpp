// Identifier classification: each language's word routine consumes one word and decides its kind by its
// word tables, then by the previous significant token and the next non-blank byte.
#include <array>
#include <cstdint>

#include "Highlight/Scanners/CharClass.h"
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
    const char next = nextNonBlank(text, pos, isBlank);
    // 1: names a class after it, 2: a type, 4: a function, 8: a function when a call or type arguments follow,
    // 16: a type; 32: a keyword only when a name follows it.
    static const WordKinds Groups = groupsOf(
        std::array<std::string_view, 4> { "class", "interface", "enum", "namespace" },
        std::array<std::string_view, 1> { "type" }, std::array<std::string_view, 3> { "function", "get", "set" },
        std::array<std::string_view, 5> { "const", "let", "var", "import", "export" },
        std::array<std::string_view, 2> { "extends", "implements" },
        std::array<std::string_view, 5> { "class", "interface", "enum", "type", "namespace" });
    const uint8_t sets = wordKinds.of(word);
    if (sets & 1) {
        if (!(Groups.of(word) & 32))
            return token(Keyword, start, pos);
        if (isLetter(next) || next == '_' || next == '$')
            return token(Keyword, start, pos);
    }
    if (sets & 2)
        return token(Type, start, pos);
    const bool capital = isUpper(word[0]);
    const uint8_t groups = keywordGroups(text, previous, Keyword, Groups);
    if (groups & 1)
        return token(ClassName, start, pos);
    if (groups & 2)
        return token(Type, start, pos);
    if (groups & 4)
        return token(Function, start, pos);
    if ((groups & 8) && (next == '(' || next == '<'))
        return token(Function, start, pos);
    if (groups & 16)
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
    using namespace JsxTokenKind;
    const size_t start = pos;
    pos = wordEnd(text, pos, true);
    const std::string_view word = text.substr(start, pos - start);
    const uint8_t sets = wordKinds.of(word);
    if (sets & 1)
        return token(Keyword, start, pos);
    if (sets & 2)
        return token(ReactHook, start, pos);
    if (nextNonBlank(text, pos, isBlank) == '(')
        return token(Function, start, pos);
    return token(!word.empty() && isUpper(word[0]) ? ClassName : Identifier, start, pos);
}

} // namespace Kav
