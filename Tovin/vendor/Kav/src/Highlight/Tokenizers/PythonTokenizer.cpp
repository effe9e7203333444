#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/PythonHighlight.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

using namespace Chars;
using namespace PythonTokenKind;

template <typename Sink>
void PythonHighlight::scan(std::string_view text, Sink& sink) const
{
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) {
        sink.push(kind, start, end - start);
        pos = end;
    };
    auto step = [&](size_t& pos) {
        const size_t start = pos;
        const char c = text[pos];
        if (isBlank(c))
            return emit(Whitespace, start, pos + 1, pos);
        if (isLetter(c) || c == '_') {
            sink.push(lexIdentifier(text, pos));
            return;
        }
        if (isDigit(c)) {
            size_t end = pos;
            while (end < text.size() && (isDigit(text[end]) || text[end] == '.'))
                ++end;
            return emit(Number, start, end, pos);
        }
        if (c == '#')
            return emit(Comment, start, lineEnd(text, pos), pos);
        if (c == '"' || c == '\'')
            return emit(String, start, clampEnd(text, skipQuoted(text, pos)), pos);
        sink.push(lexOperator(text, pos));
    };
    catchTokenizerFailure("🔴 Exception in tokenize: ", "🔴 Unknown exception in tokenize", [&] {
        runScanLoop(text, sink, 2, "🔴 Tokenizer exceeded maximum iterations.", -1, step);
    });
}

void PythonHighlight::tokenizeInto(std::string_view text, TokenList& tokens) const
{
    TokenListSink sink(tokens, text.size());
    scan(text, sink);
}

size_t PythonHighlight::paintTokens(std::string_view text, TokenPainter& painter) const
{
    PaintSink sink(painter);
    scan(text, sink);
    return sink.count();
}

} // namespace Kav
