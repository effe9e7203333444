#include <iostream>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokens/JsxHighlight.h"

namespace Kav {

using namespace Chars;
using namespace JsxTokenKind;

// No handler of its own: an exception reaches applyHighlighting, which swallows it.
void JsxHighlight::tokenizeInto(std::string_view text, TokenList& tokens, TokenDrain* drain) const
{
    tokens.clear();
    if (text.empty())
        return;
    StateStack states { JsxLexState::Code };
    const size_t cap = 5 * text.size();
    size_t pos = 0;
    size_t iterations = 0;
    auto oneByteOther = [&](const HighlightToken& token) {
        if (token.kind == Other && token.length == 0 && pos < text.size()) {
            tokens.push_back({ Other, pos, 1 });
            ++pos;
            return true;
        }
        return false;
    };
    while (pos < text.size()) {
        TokenDrain::between(tokens, drain);
        ++iterations;
        const size_t start = pos;
        const char c = text[pos];
        const char next = at(text, pos + 1);
        if (isBlank(c)) {
            // A run of blanks, one token and one iteration per byte, without going back to the state dispatch.
            for (;;) {
                tokens.push_back({ Whitespace, pos, 1 });
                ++pos;
                if (iterations >= cap || pos >= text.size() || !isBlank(text[pos]))
                    break;
                ++iterations;
            }
            if (iterations >= cap)
                break;
            continue;
        }
        if (c == '/' && (next == '/' || next == '*')) {
            pos = next == '/' ? lineEnd(text, pos) : skipPast(text, pos + 2, "*/");
            tokens.push_back({ Comment, start, pos - start });
            if (iterations >= cap)
                break;
            continue;
        }
        const int32_t state = states.back();
        if (state == JsxLexState::Code) {
            const HighlightToken token = lexCode(text, pos, states);
            if (!oneByteOther(token)) {
                appendScanned(tokens, token);
                if (token.kind == Keyword && tokenText(text, token) == "return") {
                    size_t open = pos;
                    while (open < text.size() && isBlank(text[open]))
                        ++open;
                    const char opening = at(text, open);
                    if (opening == '(' || opening == '{' || opening == '<') {
                        if (open > pos)
                            tokens.push_back({ Whitespace, pos, open - pos });
                        pos = open;
                        states.push_back(JsxLexState::ReturnBlock);
                    }
                }
            }
        } else if (state == JsxLexState::ReturnBlock) {
            const HighlightToken token = lexReturnBlock(text, pos, states);
            if (token.length > 0)
                appendScanned(tokens, token);
        } else if (state == JsxLexState::TemplateLiteral) {
            const HighlightToken token = lexTemplate(text, pos, states);
            if (!oneByteOther(token))
                appendScanned(tokens, token);
        } else {
            std::cerr << "Error: Unknown lexer state! State: " << state << std::endl;
            tokens.push_back({ Other, pos, 1 });
            ++pos;
        }
        if (pos == start && state != JsxLexState::ReturnBlock) {
            // Every state routine moves at least one byte inside the text; a step that did not would loop.
            tokens.push_back({ Other, pos, 1 });
            ++pos;
        }
        if (iterations >= cap && pos < text.size()) {
            std::cerr << "Error: JSX Tokenizer exceeded maximum iterations." << std::endl;
            tokens.push_back({ Other, pos, text.size() - pos });
            break;
        }
    }
}

} // namespace Kav
