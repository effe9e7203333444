// The three state routines of the JSX tokenizer: ordinary code, template literal text, and the markup block
// after "return", each of which may push or pop the state stack.
#include <array>
#include <bit>
#include <cstdint>
#include <iostream>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokens/JsxHighlight.h"

namespace Kav {

using namespace Chars;
using namespace JsxTokenKind;

namespace {

    // The bytes a return block's scan acts on: quotes, comment and template openers, and the `ends` that count
    // towards the block's end. Markup counts every bracket and ';'; a block in brackets only its own pair.
    constexpr std::array<bool, 256> returnBlockBytes(std::string_view ends)
    {
        std::array<bool, 256> bytes {};
        for (char c : std::string_view("\"'/`"))
            bytes[uint8_t(c)] = true;
        for (char c : ends)
            bytes[uint8_t(c)] = true;
        return bytes;
    }
    constexpr std::array<bool, 256> MarkupBlockBytes = returnBlockBytes("(){};");
    constexpr std::array<bool, 256> ParenBlockBytes = returnBlockBytes("()");
    constexpr std::array<bool, 256> BraceBlockBytes = returnBlockBytes("{}");

    void popIf(JsxHighlight::StateStack& states, int32_t state)
    {
        if (states.size() > 1 && states.back() == state)
            states.pop_back();
    }

    // A block in brackets from `i`, its own pair counted into `nesting` (the brackets open at `i`): the first
    // quote, '/' or '`' at or after `i`, or the position after the bracket that closes the block (`nesting` then
    // 0), or the end. Sixteen bytes at a time where sixteen remain: the brackets of a chunk are counted from its
    // bits, without a scan again from each of them.
    size_t nextBracketBlockStop(std::string_view text, size_t i, const std::array<bool, 256>& acted, char open,
                                char close, int& nesting)
    {
        const char* data = text.data();
        const size_t size = text.size();
#if defined(__SSE2__)
        while (i + 16 <= size) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            auto equal = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
            const __m128i quotes = _mm_or_si128(equal('"'), equal('\''));
            const __m128i openers = _mm_or_si128(equal('/'), equal('`'));
            const uint32_t others = uint32_t(_mm_movemask_epi8(_mm_or_si128(quotes, openers)));
            const uint32_t opens = uint32_t(_mm_movemask_epi8(equal(open)));
            // The brackets before the first other stop.
            uint32_t brackets = (opens | uint32_t(_mm_movemask_epi8(equal(close))))
                & (others != 0 ? (others & (0u - others)) - 1 : 0xFFFFu);
            while (brackets != 0) {
                const int bit = std::countr_zero(brackets);
                if (opens >> bit & 1) {
                    ++nesting;
                } else if (--nesting == 0) {
                    return i + size_t(bit) + 1;
                }
                brackets &= brackets - 1;
            }
            if (others != 0)
                return i + size_t(std::countr_zero(others));
            i += 16;
        }
#endif
        for (; i < size; ++i) {
            const char c = data[i];
            if (!acted[uint8_t(c)])
                continue;
            if (c == open) {
                ++nesting;
            } else if (c != close) {
                return i;
            } else if (--nesting == 0) {
                return i + 1;
            }
        }
        return i;
    }

    // A template literal opened at `pos` (the backtick), holes and nested literals included; the position after
    // its closing backtick, or the end.
    size_t skipTemplate(std::string_view text, size_t pos)
    {
        size_t i = pos + 1;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '\\') {
                i += 2;
            } else if (c == '`') {
                return i + 1;
            } else if (c == '$' && at(text, i + 1) == '{') {
                int depth = 1;
                i += 2;
                while (i < text.size() && depth > 0) {
                    const char h = text[i];
                    if (h == '"' || h == '\'') {
                        i = skipQuoted(text, i);
                    } else if (h == '`') {
                        size_t j = i + 1;
                        while (j < text.size() && text[j] != '`')
                            j += text[j] == '\\' ? 2 : 1;
                        i = j + 1;
                    } else {
                        depth += h == '{' ? 1 : h == '}' ? -1 : 0;
                        ++i;
                    }
                }
            } else {
                ++i;
            }
        }
        return text.size();
    }

} // namespace

HighlightToken JsxHighlight::lexCode(std::string_view text, size_t& pos, StateStack& states) const
{
    const size_t start = pos;
    if (pos >= text.size())
        return { Other, start, 0 };
    const char c = text[pos];
    if (c == '`') {
        states.push_back(JsxLexState::TemplateLiteral);
        pos += 1;
        return { TemplateText, start, 1 };
    }
    if (isLetter(c) || c == '_' || c == '$')
        return lexIdentifier(text, pos);
    if (isDigit(c))
        return lexNumber(text, pos);
    if (c == '"' || c == '\'') {
        pos = clampEnd(text, skipQuoted(text, pos));
        return { String, start, pos - start };
    }
    if (c == '{') {
        pos += 1;
        return { Brace, start, 1 };
    }
    if (c == '}') {
        pos += 1;
        if (states.size() >= 2 && states[states.size() - 2] == JsxLexState::TemplateLiteral) {
            states.pop_back();
            return { TemplateHoleEnd, start, 1 };
        }
        return { Brace, start, 1 };
    }
    return lexOperator(text, pos);
}

HighlightToken JsxHighlight::lexTemplate(std::string_view text, size_t& pos, StateStack& states) const
{
    const size_t start = pos;
    size_t i = pos;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            i += 2;
        } else if (c == '$' && at(text, i + 1) == '{') {
            if (i > start) {
                pos = i;
                return { TemplateText, start, i - start };
            }
            pos = i + 2;
            states.push_back(JsxLexState::Code);
            return { TemplateHoleStart, start, 2 };
        } else if (c == '`') {
            if (i > start) {
                pos = i;
                return { TemplateText, start, i - start };
            }
            pos = i + 1;
            popIf(states, JsxLexState::TemplateLiteral);
            return { TemplateText, start, 1 };
        } else {
            ++i;
        }
    }
    popIf(states, JsxLexState::TemplateLiteral);
    pos = text.size();
    return { i > start ? TemplateText : Other, start, text.size() - start };
}

HighlightToken JsxHighlight::lexReturnBlock(std::string_view text, size_t& pos, StateStack& states) const
{
    const size_t start = pos;
    if (pos >= text.size()) {
        popIf(states, JsxLexState::ReturnBlock);
        return { Other, start, 0 };
    }
    const char open = text[pos];
    if (open != '(' && open != '{' && open != '<') {
        std::cerr << "Error: lexReturnBlock unexpected start char '" << open << "' at pos " << pos << std::endl;
        popIf(states, JsxLexState::ReturnBlock);
        return { Other, start, 0 };
    }
    const bool bracketBlock = open != '<';
    const char close = open == '(' ? ')' : '}';
    size_t i = bracketBlock ? pos + 1 : pos;
    int parenDepth = 0, braceDepth = 0, nesting = 1;
    size_t end = text.size();
    const std::array<bool, 256>& acted = open == '(' ? ParenBlockBytes
        : open == '{'                                ? BraceBlockBytes
                                                     : MarkupBlockBytes;
    while (i < text.size()) {
        // Bytes that open nothing and count towards no end only move on.
        if (bracketBlock) {
            i = nextBracketBlockStop(text, i, acted, open, close, nesting);
            if (nesting == 0) {
                end = i;
                break;
            }
        } else {
            while (i < text.size() && !acted[uint8_t(text[i])])
                ++i;
        }
        if (i >= text.size())
            break;
        const char c = text[i];
        const char next = at(text, i + 1);
        if (c == '"' || c == '\'') {
            i = skipQuoted(text, i);
            continue;
        }
        if (c == '/' && next == '/') {
            i = clampEnd(text, lineEnd(text, i) + 1);
            continue;
        }
        if (c == '/' && next == '*') {
            i = skipPast(text, i + 2, "*/");
            continue;
        }
        if (c == '`') {
            i = skipTemplate(text, i);
            continue;
        }
        ++i;
        if (!bracketBlock) {
            parenDepth += c == '(' ? 1 : c == ')' ? -1 : 0;
            braceDepth += c == '{' ? 1 : c == '}' ? -1 : 0;
            if (c == '}' && braceDepth < 0 && parenDepth == 0) {
                end = i - 1;
                break;
            }
            if (c == ';' && braceDepth == 0 && parenDepth == 0) {
                end = i;
                break;
            }
        }
    }
    popIf(states, JsxLexState::ReturnBlock);
    pos = clampEnd(text, end);
    return { Markup, start, pos - start };
}

} // namespace Kav
