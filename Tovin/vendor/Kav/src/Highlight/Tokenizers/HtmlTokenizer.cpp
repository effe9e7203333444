#include <bit>
#include <cstdint>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Highlight/Colours/PaintSink.h"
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

    // The colouring pass's sink: a script or style block is painted as its own tokens.
    class BlockPaintSink {
    public:
        BlockPaintSink(const HtmlHighlight& html, std::string_view text, ForwardPaintSink& paint)
            : m_Html(html), m_Text(text), m_Paint(paint)
        {
        }
        void push(int32_t kind, size_t start, size_t length)
        {
            if (kind == ScriptBlock || kind == StyleBlock)
                m_Html.lexEmbeddedBlock(m_Text, { kind, start, length }, m_Paint);
            else
                m_Paint.push(kind, start, length);
        }
        void pushEach(int32_t kind, size_t start, size_t count) { m_Paint.pushEach(kind, start, count); }

    private:
        const HtmlHighlight& m_Html;
        std::string_view m_Text;
        ForwardPaintSink& m_Paint;
    };

} // namespace

// Every step moves forward, so the loop needs no cap.
template <typename Sink>
void HtmlHighlight::scan(std::string_view text, Sink& sink) const
{
    bool inScript = false, inStyle = false;
    size_t pos = 0;
    auto emit = [&](int32_t kind, size_t start, size_t end) {
        sink.push(kind, start, end - start);
        pos = end;
    };
    while (pos < text.size()) {
        const size_t start = pos;
        if (inScript || inStyle) {
            emit(inScript ? ScriptBlock : StyleBlock, start, blockEnd(text, pos, inScript ? "</script>" : "</style>"));
            inScript = inStyle = false;
            continue;
        }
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
                inScript = opensScript;
                inStyle = opensStyle;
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
}

void HtmlHighlight::tokenizeInto(std::string_view text, TokenList& tokens) const
{
    TokenListSink sink(tokens, text.size());
    scan(text, sink);
}

size_t HtmlHighlight::paintTokens(std::string_view text, TokenPainter& painter) const
{
    ForwardPaintSink paint(painter);
    BlockPaintSink sink(*this, text, paint);
    scan(text, sink);
    return paint.count();
}

} // namespace Kav
