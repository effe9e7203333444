// Identifier classification: each language's word routine consumes one word and decides its kind by its
// word tables, then by the previous significant token and the next non-blank byte.
#include <array>
#include <cstdint>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/PythonHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"

namespace Kav {

using namespace Chars;

namespace {

    size_t wordEnd(std::string_view text, size_t pos, bool dollar)
    {
        return skipClass(text, pos, dollar ? uint8_t(Word | Dollar) : uint8_t(Word));
    }

    // Which of the lists the bits of `groups` name a previous keyword is in (one lookup for all of them); 0 when
    // the previous token is no keyword.
    uint8_t keywordGroups(std::string_view text, const HighlightToken* previous, int32_t keywordKind,
                          const WordKinds& groups)
    {
        return previous && previous->kind == keywordKind ? groups.of(tokenText(text, *previous)) : 0;
    }

    template <size_t... N>
    WordKinds groupsOf(const std::array<std::string_view, N>&... lists)
    {
        WordKinds groups;
        uint8_t bit = 1;
        ((groups.add(lists, bit), bit = uint8_t(bit << 1)), ...);
        return groups;
    }

    HighlightToken token(int32_t kind, size_t start, size_t end) { return { kind, start, end - start }; }

} // namespace

HighlightToken CSharpHighlight::lexIdentifier(std::string_view text, size_t& pos, const HighlightToken* previous) const
{
    using namespace CSharpTokenKind;
    const size_t start = pos;
    const bool verbatim = text[pos] == '@';
    const size_t wordStart = verbatim ? pos + 1 : pos;
    pos = wordEnd(text, wordStart, false);
    const std::string_view word = text.substr(wordStart, pos - wordStart);
    if (!verbatim) {
        const uint8_t sets = wordKinds.of(word);
        if (sets & 1)
            return token(Keyword, start, pos);
        if (sets & 2)
            return token(PrimitiveType, start, pos);
        if (sets & 4)
            return token(Keyword, start, pos);
    }
    const char next = nextNonBlank(text, pos, isBlankOrFeed);
    const bool capital = !word.empty() && isUpper(word[0]);
    static const WordKinds Groups = groupsOf(
        std::array<std::string_view, 11> { "class", "interface", "struct", "enum", "delegate", "record", "namespace",
                                           "new", "event", "is", "as" },
        std::array<std::string_view, 1> { "using" });
    const uint8_t groups = keywordGroups(text, previous, Keyword, Groups);
    if (groups & 1)
        return token(ClassName, start, pos);
    if ((groups & 2) && next != '\0' && next != ';' && next != '=')
        return token(capital ? ClassName : NamespaceName, start, pos);
    if (previous
        && (previous->kind == Dot || (previous->kind == Operator && tokenText(text, *previous) == "::"))) {
        if (next == '(')
            return token(Function, start, pos);
        if (capital)
            return token(ClassName, start, pos);
    }
    if (previous && previous->kind == Bracket && tokenText(text, *previous).starts_with('['))
        return token(Attribute, start, pos);
    if (next == '(' || next == '<')
        return token(Function, start, pos);
    return token(capital ? ClassName : Identifier, start, pos);
}

HighlightToken JavaHighlight::lexIdentifier(std::string_view text, size_t& pos, const HighlightToken* previous) const
{
    using namespace JavaTokenKind;
    const size_t start = pos;
    pos = wordEnd(text, pos, true);
    const std::string_view word = text.substr(start, pos - start);
    const uint8_t sets = wordKinds.of(word);
    if (sets & 1)
        return token(Keyword, start, pos);
    if (sets & 2)
        return token(PrimitiveType, start, pos);
    if (sets & 4)
        return token(Keyword, start, pos);
    const char next = nextNonBlank(text, pos, isBlankOrFeed);
    const bool capital = !word.empty() && isUpper(word[0]);
    static const WordKinds Groups = groupsOf(std::array<std::string_view, 8> {
        "class", "interface", "enum", "record", "new", "extends", "implements", "throws" });
    if (keywordGroups(text, previous, Keyword, Groups) & 1)
        return token(ClassName, start, pos);
    if (previous && previous->kind == Dot) {
        if (next == '(')
            return token(Function, start, pos);
        if (capital)
            return token(ClassName, start, pos);
    }
    if (next == '\0')
        return token(Identifier, start, pos);
    if (next == '(')
        return token(Function, start, pos);
    return token(capital ? ClassName : Identifier, start, pos);
}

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

HighlightToken PythonHighlight::lexIdentifier(std::string_view text, size_t& pos) const
{
    using namespace PythonTokenKind;
    const size_t start = pos;
    pos = wordEnd(text, pos, false);
    const std::string_view word = text.substr(start, pos - start);
    if (start > 0 && text[start - 1] == '@')
        return token(Decorator, start, pos);
    const uint8_t sets = wordKinds.of(word);
    if (sets & 1)
        return token(word == "class" ? ClassKeyword : Keyword, start, pos);
    if (sets & 2)
        return token(Builtin, start, pos);
    if (word == "self")
        return token(Self, start, pos);
    return token(nextNonBlank(text, pos, isBlank) == '(' ? Function : Identifier, start, pos);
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
