// The C# and TypeScript questions that depend on what came before (an attribute or an index, a regular
// expression or a division) and the literal scanners their tokenizers hand over whole.
#include <initializer_list>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"

namespace Kav {

using namespace Chars;

namespace {

    // Compares whole words, case included, so a longer word that merely begins with a candidate
    // does not match.
    bool oneOf(std::string_view word, std::initializer_list<std::string_view> words)
    {
        for (std::string_view candidate : words)
            if (word == candidate)
                return true;
        return false;
    }

    char firstByte(std::string_view text, const HighlightToken& token)
    {
        // An empty token gives a zero byte, which equals none of the brackets it is compared with.
        const std::string_view slice = tokenText(text, token);
        return slice.empty() ? '\0' : slice[0];
    }

    // A quoted literal inside a hole: ends after the next unescaped same quote, or before a line feed.
    size_t skipHoleLiteral(std::string_view text, size_t pos) { return skipQuotedLine(text, pos); }

} // namespace

// Decides from what stands before `pos`, first by the nearest byte that is not blank, then by the
// previous token. The byte test comes first because it settles most punctuation without needing a
// token.
bool CSharpHighlight::isAttributeStart(std::string_view text, size_t pos, const HighlightToken* previous) const
{
    using namespace CSharpTokenKind;
    if (pos == 0)
        return false;
    size_t before = pos;
    // Steps back over blanks and line feeds, so an attribute on its own line is judged by the end
    // of the line above. In "[A]", line feed, "[B]", the second bracket finds the closing bracket
    // of the first and counts as an attribute.
    while (before > 0 && isBlankOrFeed(text[before - 1]))
        --before;
    if (before == 0)
        return true;
    const char c = text[before - 1];
    if (c == ',' || c == ')' || c == ';' || c == ']' || c == '{')
        return true;
    if (!previous)
        return true;
    // Only the listed keywords lead to an attribute. After `return` the answer is false, as that
    // word is not in the list.
    if (previous->kind == Keyword
        && oneOf(tokenText(text, *previous),
                 { "public", "private", "protected", "internal", "static", "abstract", "sealed", "virtual", "override",
                   "new", "async", "unsafe", "class", "struct", "interface", "enum", "delegate", "event", "void" }))
        return true;
    return previous->kind == PrimitiveType || previous->kind == ClassName;
}

// Expects `pos` on the first prefix character, inside the text, and moves it past the token. The
// token runs to the closing quote, to a line feed in a string that is not verbatim, or to the end
// of the text.
HighlightToken CSharpHighlight::lexInterpolatedString(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    bool verbatim = false;
    size_t i = pos;
    if (text[i] == '@' && at(text, i + 1) == '$') {
        verbatim = true;
        i += 2;
    } else if (text[i] == '$' && at(text, i + 1) == '@') {
        verbatim = true;
        i += 2;
    } else {
        i += 1;
    }
    // No quote follows, so this is no string. The prefix alone becomes a token of one or two
    // bytes, which moves `pos` on and keeps the caller from meeting the same byte again.
    if (at(text, i) != '"') {
        pos = i;
        return { CSharpTokenKind::Other, start, i - start };
    }
    ++i;
    auto finish = [&](size_t end) {
        pos = clampEnd(text, end);
        return HighlightToken { CSharpTokenKind::InterpolatedString, start, pos - start };
    };
    while (i < text.size()) {
        const char c = text[i];
        const char next = at(text, i + 1);
        // In a verbatim string a backslash is ordinary and a line feed does not end the token; a
        // doubled quote is one escaped quote. In $@"a""b" the pair at offsets 4 and 5 is stepped
        // over and the quote at 7 ends the token, 8 bytes long.
        if (verbatim) {
            if (c == '"') {
                if (next == '"') {
                    i += 2;
                    continue;
                }
                return finish(i + 1);
            }
            i += (c == '{' && next == '{') || (c == '}' && next == '}') ? 2 : 1;
            continue;
        }
        if (c == '\\') {
            i += 2;
        } else if ((c == '{' && next == '{') || (c == '}' && next == '}')) {
            // Doubled braces are literal text and must be tested before the single brace, or the
            // first of them would open a hole.
            i += 2;
        } else if (c == '{') {
            // Counts braces so that nested ones do not close the hole early. The loop ends just
            // after the matching brace, or at the end of the text, and scanning goes on as string
            // text.
            int depth = 1;
            ++i;
            while (i < text.size() && depth > 0) {
                const char h = text[i];
                if (h == '{') {
                    ++depth;
                    ++i;
                } else if (h == '}') {
                    --depth;
                    ++i;
                } else if (h == '\\') {
                    i += 2;
                } else if (h == '"' || h == '\'') {
                    // Quoted text is skipped whole, so its braces and quotes are not counted. In
                    // $"{f("}")}" the quoted brace at offset 6 is passed over, the hole closes at
                    // 9 and the string at 10.
                    i = skipHoleLiteral(text, i);
                } else {
                    ++i;
                }
            }
        } else if (c == '"') {
            return finish(i + 1);
        } else if (c == '\n') {
            // The line feed stays outside the token, so an unclosed string colours only up to the
            // end of its line.
            return finish(i);
        } else {
            ++i;
        }
    }
    return finish(text.size());
}

// Tells a regular expression from a division. The cases that return are settled by the previous
// token alone; those that break, such as other keywords, go on to look for a closing slash on the
// same line.
bool TsxHighlight::isRegexAllowed(std::string_view text, size_t pos, const HighlightToken* previousToken) const
{
    using namespace TsxTokenKind;
    if (pos == 0)
        return false;
    if (!previousToken)
        return true;
    const HighlightToken& previous = *previousToken;
    const std::string_view previousText = tokenText(text, previous);
    const char first = firstByte(text, previous);
    switch (previous.kind) {
    case Identifier:
    case Number:
        return false;
    case Operator:
        // After ++ or -- a value has just ended, so the slash divides; after any other operator an
        // operand is due.
        return previousText != "++" && previousText != "--";
    case Paren:
        // One token kind covers both the opening and closing forms, so the first byte decides. A
        // slash after "(" starts an expression, one after ")" divides the result.
        return first == '(';
    case Bracket:
        return first == '[';
    case Brace:
        return first == '{';
    case Semicolon:
    case Comma:
    case Colon:
        return true;
    case Keyword:
        if (oneOf(previousText, { "return", "yield", "case", "throw", "new", "await", "delete", "typeof", "void" }))
            return true;
        break;
    default:
        break;
    }
    // A slash at the end of the text, or followed by a star or another slash, cannot start a
    // regular expression.
    const char next = at(text, pos + 1);
    if (pos + 1 >= text.size() || next == '*' || next == '/')
        return false;
    // A slash within a character class does not close the expression. In /[/]x/ the slash at
    // offset 2 is ignored and the one at 5 gives true. The extra step after a backslash keeps an
    // escaped slash or bracket from being read as a real one.
    bool inClass = false;
    for (size_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
        } else if (c == '\n') {
            return false;
        } else if (c == '[') {
            inClass = true;
        } else if (c == ']') {
            inClass = false;
        } else if (c == '/' && !inClass) {
            return true;
        }
    }
    return false;
}

// Expects `pos` on the opening backtick. Line feeds do not end the literal, and without a closing
// backtick it runs to the end of the text.
HighlightToken TsxHighlight::lexTemplateLiteral(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    size_t i = pos + 1;
    size_t end = text.size();
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            i += 2;
        } else if (c == '$' && at(text, i + 1) == '{') {
            // Inside a hole a backtick is ordinary, so a nested template does not end the outer
            // one. In `${`x`}` the backticks at offsets 3 and 5 are passed over, the brace at 6
            // closes the hole and the backtick at 7 ends the token.
            int depth = 1;
            i += 2;
            while (i < text.size()) {
                const char h = text[i];
                if (h == '\\') {
                    i += 2;
                    continue;
                }
                // Advancing before the brace test means that the break leaves `i` already past the
                // closing brace.
                ++i;
                if (h == '{') {
                    ++depth;
                } else if (h == '}') {
                    if (depth == 1)
                        break;
                    --depth;
                }
            }
        } else if (c == '`') {
            end = i + 1;
            break;
        } else {
            ++i;
        }
    }
    pos = clampEnd(text, end);
    return { TsxTokenKind::TemplateLiteral, start, pos - start };
}

HighlightToken TsxHighlight::lexDecorator(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    auto name = [&](size_t from) {
        while (from < text.size() && (isWordChar(text[from]) || text[from] == '$'))
            ++from;
        return from;
    };
    // Takes a name and at most one dotted part: "@ng.Pipe()" gives the 8 bytes "@ng.Pipe", and
    // "@a.b.c" stops after "@a.b". A lone "@" still gives a token of one byte, so `pos` moves on.
    size_t end = name(pos + 1);
    if (at(text, end) == '.')
        end = name(end + 1);
    pos = end;
    return { TsxTokenKind::Decorator, start, end - start };
}

HighlightToken TsxHighlight::lexHtmlComment(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    // Starts the search after the four-byte opener, so the opener's own dashes cannot count as
    // part of the closing mark.
    pos = skipPast(text, pos + 4, "-->");
    return { TsxTokenKind::Comment, start, pos - start };
}

} // namespace Kav
