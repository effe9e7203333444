#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ASCII byte classes of the hand-written lexers: a byte of 0x80 or above is in none of them. Each byte's
// classes are bits of one 256-entry table, so that a test of several classes is one load and one mask.
namespace Kav::Chars {

enum ByteClass : uint8_t {
    Lower = 1,
    Upper = 2,
    Digit = 4,
    Underscore = 8,
    Dollar = 16,
    Blank = 32, // space, tab, line feed, carriage return
    Feed = 64,  // form feed
    HexLetter = 128,
    Letter = Lower | Upper,
    Alnum = Letter | Digit,
    Word = Alnum | Underscore,
    WordStart = Letter | Underscore,
    BlankOrFeed = Blank | Feed,
};

inline constexpr std::array<uint8_t, 256> ByteClasses = [] {
    std::array<uint8_t, 256> classes {};
    for (int c = 'a'; c <= 'z'; ++c)
        classes[size_t(c)] = Lower;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[size_t(c)] = Upper;
    for (int c = '0'; c <= '9'; ++c)
        classes[size_t(c)] = Digit;
    for (int c = 'a'; c <= 'f'; ++c) {
        classes[size_t(c)] |= HexLetter;
        classes[size_t(c - 'a' + 'A')] |= HexLetter;
    }
    classes[size_t('_')] = Underscore;
    classes[size_t('$')] = Dollar;
    for (char c : { ' ', '\t', '\n', '\r' })
        classes[size_t(c)] = Blank;
    classes[size_t('\f')] = Feed;
    return classes;
}();

// Whether `c` is in any of the classes `mask` names.
inline bool is(char c, uint8_t mask) { return (ByteClasses[uint8_t(c)] & mask) != 0; }

inline bool isLetter(char c) { return is(c, Letter); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isAlnum(char c) { return is(c, Alnum); }
inline bool isHex(char c) { return is(c, Digit | HexLetter); }
inline bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isWordChar(char c) { return is(c, Word); }
// Space, tab, line feed and carriage return (C++, Python, TypeScript, JSX, HTML).
inline bool isBlank(char c) { return is(c, Blank); }
// The same with form feed (C#, Java, CSS).
inline bool isBlankOrFeed(char c) { return is(c, BlankOrFeed); }

// The first position at or after `pos` whose byte is in none of the classes `mask` names, or the end.
inline size_t skipClass(std::string_view text, size_t pos, uint8_t mask)
{
    const char* data = text.data();
    const size_t size = text.size();
    while (pos < size && (ByteClasses[uint8_t(data[pos])] & mask))
        ++pos;
    return pos;
}

// The end of a run of word bytes (letters, digits, underscore; with `WithDollar`, '$' too) from `pos`: skipClass
// with the class Word (or Word | Dollar), 16 bytes at a time where 16 remain, so that a word ends without a
// loop that stops on its last byte.
template <bool WithDollar = false>
inline size_t skipWord(std::string_view text, size_t pos)
{
    const char* data = text.data();
    const size_t size = text.size();
#if defined(__SSE2__)
    while (pos + 16 <= size) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        // A range by one signed compare: moved to the bottom of the signed bytes. Case folded, only A-Z and
        // a-z land in a-z.
        const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
        const __m128i letter = _mm_cmplt_epi8(_mm_sub_epi8(folded, _mm_set1_epi8(char('a' + 128))),
                                              _mm_set1_epi8(char(-128 + 26)));
        const __m128i digit = _mm_cmplt_epi8(_mm_sub_epi8(bytes, _mm_set1_epi8(char('0' + 128))),
                                             _mm_set1_epi8(char(-128 + 10)));
        __m128i word = _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
        if constexpr (WithDollar)
            word = _mm_or_si128(word, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('$')));
        const uint32_t outside = ~uint32_t(_mm_movemask_epi8(word)) & 0xFFFFu;
        if (outside != 0)
            return pos + size_t(std::countr_zero(outside));
        pos += 16;
    }
#endif
    const uint8_t mask = WithDollar ? uint8_t(Word | Dollar) : uint8_t(Word);
    while (pos < size && (ByteClasses[uint8_t(data[pos])] & mask))
        ++pos;
    return pos;
}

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
