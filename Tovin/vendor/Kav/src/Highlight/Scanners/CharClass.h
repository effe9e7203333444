#pragma once

#include <cstddef>
#include <string_view>

// ASCII byte classes of the hand-written lexers: a byte of 0x80 or above is in none of them.
namespace Kav::Chars {

inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isAlnum(char c) { return isLetter(c) || isDigit(c); }
inline bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isWordChar(char c) { return isAlnum(c) || c == '_'; }
// Space, tab, line feed and carriage return (C++, Python, TypeScript, JSX, HTML).
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The same with form feed (C#, Java, CSS).
inline bool isBlankOrFeed(char c) { return isBlank(c) || c == '\f'; }

inline char at(std::string_view text, size_t pos) { return pos < text.size() ? text[pos] : '\0'; }

// The first byte at or after `pos` that `blank` does not accept, or '\0' when only blanks follow.
template <typename Blank>
char nextNonBlank(std::string_view text, size_t pos, Blank blank)
{
    while (pos < text.size() && blank(text[pos]))
        ++pos;
    return pos < text.size() ? text[pos] : '\0';
}

// The position after the first `terminator` found at or after `from`, or the end of the text.
inline size_t skipPast(std::string_view text, size_t from, std::string_view terminator)
{
    if (from >= text.size())
        return text.size();
    size_t found = text.find(terminator, from);
    return found == std::string_view::npos ? text.size() : found + terminator.size();
}

// The position of the next line feed at or after `from`, or the end of the text.
inline size_t lineEnd(std::string_view text, size_t from)
{
    if (from >= text.size())
        return text.size();
    size_t found = text.find('\n', from);
    return found == std::string_view::npos ? text.size() : found;
}

// A quoted literal opened at `pos` by the quote there: ends after the same quote, a backslash taking the byte
// after it; line feeds do not end it; unclosed, it runs to the end.
inline size_t skipQuoted(std::string_view text, size_t pos)
{
    const char quote = text[pos];
    size_t i = pos + 1;
    while (i < text.size()) {
        if (text[i] == '\\') {
            i += 2;
            continue;
        }
        if (text[i] == quote)
            return i + 1;
        ++i;
    }
    return text.size();
}

// A quoted literal that also ends before a line feed.
inline size_t skipQuotedLine(std::string_view text, size_t pos)
{
    const char quote = text[pos];
    size_t i = pos + 1;
    while (i < text.size()) {
        if (text[i] == '\\') {
            i += 2;
            continue;
        }
        if (text[i] == quote)
            return i + 1;
        if (text[i] == '\n')
            return i;
        ++i;
    }
    return text.size();
}

inline size_t clampEnd(std::string_view text, size_t pos) { return pos < text.size() ? pos : text.size(); }

} // namespace Kav::Chars
