// Operators and punctuation: the longest table entry of up to three bytes (C#, Java, TypeScript, JSX), or the
// shortest run of operator bytes that is an entry (C++, Python), else one punctuation byte.
#include <algorithm>
#include <array>
#include <cstdint>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/PythonHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"

namespace Kav {

using namespace Chars;

namespace {

    // Kinds of the one-byte fallback, -1 where the language has none of its own.
    struct Punctuation {
        // The order is shared by three places that must agree: the numbers in Members, the array
        // in of(), and the initializer lists in the lexOperator methods. `other` has no number,
        // since of() does not return it.
        int32_t paren, bracket, brace, semicolon, comma, dot, colon, other;

        // Each punctuation byte's member (its index in the struct), -1 for the others: a load instead of a
        // jump through a table, which the bytes of a text send everywhere.
        static constexpr std::array<int8_t, 256> Members = [] {
            std::array<int8_t, 256> members {};
            // 0 is a real index, that of the parentheses, so bytes without a member need -1 rather
            // than the zero fill.
            members.fill(-1);
            members[size_t('(')] = members[size_t(')')] = 0;
            members[size_t('[')] = members[size_t(']')] = 1;
            members[size_t('{')] = members[size_t('}')] = 2;
            members[size_t(';')] = 3;
            members[size_t(',')] = 4;
            members[size_t('.')] = 5;
            members[size_t(':')] = 6;
            return members;
        }();

        // -1 comes back for two reasons: the byte is no punctuation, or the language has -1 in
        // that slot. Java's ':' has index 6, whose kind is -1, so longestMatch, when no operator
        // matches, gives it Other.
        int32_t of(char c) const
        {
            // char may be signed, so the cast keeps bytes from 0x80 up from becoming negative
            // indexes.
            const int8_t member = Members[uint8_t(c)];
            if (member < 0)
                return -1;
            const std::array<int32_t, 7> kinds { paren, bracket, brace, semicolon, comma, dot, colon };
            return kinds[size_t(member)];
        }
    };

    HighlightToken longestMatch(const OperatorMap& operators, const Punctuation& punctuation, std::string_view text,
                                size_t& pos)
    {
        const size_t start = pos;
        size_t n = 0;
        // The table is asked before the punctuation kinds, so a punctuation byte that begins a
        // matching entry goes with the operator. `n` receives the matched length.
        if (const int32_t* kind = operators.longestPrefix(text, start, 3, n)) {
            pos += n;
            return { *kind, start, n };
        }
        const int32_t kind = punctuation.of(text[start]);
        pos += 1;
        return { kind < 0 ? punctuation.other : kind, start, 1 };
    }

    HighlightToken shortestMatch(const OperatorMap& operators, const Punctuation& punctuation, int32_t operatorKind,
                                 std::string_view text, size_t& pos)
    {
        const size_t start = pos;
        const int32_t single = punctuation.of(text[start]);
        if (single >= 0)
            return { single, start, 1 };
        size_t end = start;
        bool found = false;
        // The run grows a byte at a time and stops at the first entry: where + and += are both
        // entries, += gives + and leaves the = for the next call. With no entry, the whole run up
        // to a word character or blank becomes one token of kind `other`.
        while (end < text.size() && !isWordChar(text[end]) && !isBlank(text[end])) {
            ++end;
            if (operators.findIn(text, start, end - start)) {
                found = true;
                break;
            }
        }
        // Reached when text[start] is itself a word character or blank: one byte is taken so that
        // the position still moves.
        if (end == start) {
            pos = start + 1;
            return { punctuation.other, start, 1 };
        }
        pos = end;
        return { found ? operatorKind : punctuation.other, start, end - start };
    }

} // namespace

HighlightToken CSharpHighlight::lexOperator(std::string_view text, size_t& pos) const
{
    using namespace CSharpTokenKind;
    return longestMatch(operators, { Paren, Bracket, Brace, Semicolon, Comma, Dot, Colon, Other }, text, pos);
}

HighlightToken JavaHighlight::lexOperator(std::string_view text, size_t& pos) const
{
    using namespace JavaTokenKind;
    return longestMatch(operators, { Paren, Bracket, Brace, Semicolon, Comma, Dot, -1, Other }, text, pos);
}

HighlightToken TsxHighlight::lexOperator(std::string_view text, size_t& pos) const
{
    using namespace TsxTokenKind;
    return longestMatch(operators, { Paren, Bracket, Brace, Semicolon, Comma, Dot, Colon, Other }, text, pos);
}

HighlightToken JsxHighlight::lexOperator(std::string_view text, size_t& pos) const
{
    using namespace JsxTokenKind;
    const size_t start = pos;
    size_t matched = 0;
    // The kind stored in the table is not used here, only whether an entry matches; the text then
    // picks Arrow for => and Operator for the rest.
    if (operators.longestPrefix(text, start, 3, matched)) {
        pos += matched;
        return { text.substr(start, matched) == "=>" ? Arrow : Operator, start, matched };
    }
    const Punctuation punctuation { Paren, Bracket, Brace, -1, Comma, Dot, Colon, Other };
    const int32_t kind = punctuation.of(text[start]);
    pos += 1;
    return { kind < 0 ? Other : kind, start, 1 };
}

HighlightToken CppHighlight::lexOperator(std::string_view text, size_t& pos) const
{
    using namespace CppTokenKind;
    // The pair is taken first because shortestMatch would stop after one ':' if that alone is an
    // entry.
    if (text.size() - pos >= 2 && text.substr(pos, 2) == "::") {
        pos += 2;
        return { ScopeResolution, pos - 2, 2 };
    }
    return shortestMatch(operators, { Paren, Bracket, Brace, Semicolon, Comma, Dot, -1, Other }, Operator, text, pos);
}

HighlightToken PythonHighlight::lexOperator(std::string_view text, size_t& pos) const
{
    using namespace PythonTokenKind;
    // The -1 sends ';' on to the run scan instead of a punctuation kind, so bytes after it can
    // join its token.
    return shortestMatch(operators, { Paren, Bracket, Brace, -1, Comma, Dot, Colon, Other }, Operator, text, pos);
}

} // namespace Kav
