#include <bit>
#include <cstdint>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Colours/PaintTokens.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokens/HtmlHighlight.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

using namespace Chars;
using namespace HtmlTokenKind;

namespace {

    // The element's content up to where `closing` begins (all of it inside the text), or the end.
    size_t blockEnd(std::string_view text, size_t pos, std::string_view closing)
    {
        const size_t found = text.find(closing, pos);
        return found == std::string_view::npos ? text.size() : found;
    }

    bool isTagNameEnd(char c) { return c == '>' || isBlank(c); }

    // The end of a tag's name from `pos`: its '>' or first blank, or the end of the text. Sixteen bytes at a
    // time where sixteen are left, so that a name of any length ends without a loop that stops on its last byte.
    size_t tagNameEnd(std::string_view text, size_t pos)
    {
        const char* data = text.data();
        const size_t size = text.size();
#if defined(__SSE2__)
        while (pos + 16 <= size) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
            __m128i end = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>'));
            for (char blank : { ' ', '\t', '\n', '\r' })
                end = _mm_or_si128(end, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(blank)));
            const uint32_t mask = uint32_t(_mm_movemask_epi8(end));
            if (mask != 0)
                return pos + size_t(std::countr_zero(mask));
            pos += 16;
        }
#endif
        while (pos < size && !isTagNameEnd(data[pos]))
            ++pos;
        return pos;
    }

    // Whether "<!--" is at `pos` (the '<').
    bool opensComment(std::string_view text, size_t pos)
    {
        return text.size() - pos >= 4 && text[pos + 1] == '!' && text[pos + 2] == '-' && text[pos + 3] == '-';
    }

} // namespace

// Every step moves forward, so the loops need no cap. The markup is scanned up to the '>' that opens a
// script or style element; `block` is then that element's kind of block, which the caller takes from there.
template <typename Sink>
[[gnu::always_inline]] inline size_t HtmlHighlight::scanMarkup(std::string_view text, size_t pos, Sink& sink,
                                                               int32_t& block) const
{
    auto emit = [&](int32_t kind, size_t start, size_t end) {
        sink.push(kind, start, end - start);
        pos = end;
    };
    while (pos < text.size()) {
        const size_t start = pos;
        const char c = text[pos];
        if (isBlank(c)) {
            // One token per blank; a run of them at once.
            const size_t end = skipClass(text, pos, Blank);
            sink.pushEach(Whitespace, start, end - start);
            pos = end;
        } else if (c == '<' && opensComment(text, pos)) {
            emit(Comment, start, skipPast(text, pos + 4, "-->"));
        } else if (c == '<') {
            size_t end = pos + 1;
            if (at(text, end) == '/')
                ++end;
            end = tagNameEnd(text, end);
            // HtmlHighlight::isScriptTag and isStyleTag, by the name's length first.
            const std::string_view tag = text.substr(start, end - start);
            // ("</html" has the length of "<style": its second byte tells them apart without a compare call.)
            const bool opensScript = tag.size() == 7 && tag[1] == 's' && tag.substr(2) == "cript";
            const bool opensStyle = tag.size() == 6 && tag[1] == 's' && tag.substr(2) == "tyle";
            emit(TagName, start, end);
            while (pos < text.size() && text[pos] != '>') {
                const size_t inner = pos;
                const char d = text[pos];
                if (isLetter(d)) {
                    size_t nameEnd = pos;
                    while (nameEnd < text.size() && (isAlnum(text[nameEnd]) || text[nameEnd] == '-' || text[nameEnd] == '_'))
                        ++nameEnd;
                    emit(AttributeName, inner, nameEnd);
                } else if (d == '=') {
                    emit(Equals, inner, pos + 1);
                } else if (d == '"' || d == '\'') {
                    emit(AttributeValue, inner, clampEnd(text, skipQuoted(text, pos)));
                } else {
                    ++pos;
                }
            }
            if (pos < text.size()) {
                emit(TagEnd, pos, pos + 1);
                if (opensScript || opensStyle) {
                    block = opensScript ? ScriptBlock : StyleBlock;
                    return pos;
                }
            }
        } else if (c == '&') {
            emit(Entity, start, skipPast(text, pos + 1, ";"));
        } else {
            size_t end = pos;
            while (end < text.size() && text[end] != '<' && text[end] != '&')
                ++end;
            emit(Text, start, end);
        }
    }
    return pos;
}

// A block's content runs up to where its closing tag begins (all of it inside the text), or to the end.
HighlightToken HtmlHighlight::blockAt(std::string_view text, size_t pos, int32_t block)
{
    return { block, pos, blockEnd(text, pos, block == ScriptBlock ? "</script>" : "</style>") - pos };
}

template <typename Sink>
void HtmlHighlight::scan(std::string_view text, Sink& sink) const
{
    for (size_t pos = 0; pos < text.size();) {
        int32_t block = -1;
        pos = scanMarkup(text, pos, sink, block);
        if (block >= 0 && pos < text.size()) {
            const HighlightToken token = blockAt(text, pos, block);
            sink.push(token);
            pos += size_t(token.length);
        }
    }
}

void HtmlHighlight::tokenizeInto(std::string_view text, TokenList& tokens) const
{
    TokenListSink sink(tokens, text.size());
    scan(text, sink);
}

// Each stretch of markup and each block is painted through a sink of its own, a local of the loop that
// lexes it, whose painting state the compiler keeps in registers; the painter carries it from one to the next.
size_t HtmlHighlight::paintTokens(std::string_view text, TokenPainter& painter) const
{
    size_t count = 0;
    for (size_t pos = 0; pos < text.size();) {
        int32_t block = -1;
        {
            ForwardPaintSink sink(painter);
            pos = scanMarkup(text, pos, sink, block);
            count += sink.count();
        }
        if (block >= 0 && pos < text.size()) {
            const HighlightToken token = blockAt(text, pos, block);
            count += paintEmbeddedBlock(text, token, painter);
            pos += size_t(token.length);
        }
    }
    return count;
}

} // namespace Kav
