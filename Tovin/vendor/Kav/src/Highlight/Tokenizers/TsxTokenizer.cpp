#include <initializer_list>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/TsxHighlight.h"

namespace Kav {

using namespace Chars;
using namespace TsxTokenKind;

namespace {

    bool oneOf(std::string_view word, std::initializer_list<std::string_view> words)
    {
        for (std::string_view candidate : words)
            if (word == candidate)
                return true;
        return false;
    }

    // Whether a '<' after the last significant token opens markup rather than being an operator.
    bool opensMarkup(std::string_view text, const TokenList& tokens)
    {
        const int32_t index = lastNonWhitespaceToken(tokens);
        if (index < 0)
            return true;
        const HighlightToken& previous = tokens[size_t(index)];
        const std::string_view slice = tokenText(text, previous);
        const char first = slice.empty() ? '\0' : slice[0];
        switch (previous.kind) {
        case Keyword: return oneOf(slice, { "return", "yield", "case", "default", "throw", "export" });
        case Operator: return slice != "++" && slice != "--";
        case Paren: return first == '(';
        case Bracket: return first == '[';
        case Brace: return first == '{';
        case Semicolon: case Comma: case Colon: return true;
        default: return false;
        }
    }

    // A regular-expression literal from the '/' at `pos`: to its closing '/' outside a class, or before a line
    // feed, then its flag letters.
    size_t regexEnd(std::string_view text, size_t pos)
    {
        size_t i = pos + 1;
        bool inClass = false;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '\\') {
                i += 2;
                continue;
            }
            if (c == '\n')
                break;
            ++i;
            if (c == '[')
                inClass = true;
            else if (c == ']')
                inClass = false;
            else if (c == '/' && !inClass)
                break;
        }
        i = clampEnd(text, i);
        while (i < text.size() && isLetter(text[i]))
            ++i;
        return i;
    }

} // namespace

void TsxHighlight::tokenizeInto(std::string_view text, TokenList& tokens, TokenDrain* drain)
{
    tokens.clear();
    lexerState = TsxLexState::Code;
    stateStack.clear();
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) {
        tokens.push_back({ kind, start, end - start });
        pos = end;
    };
    auto popState = [&](int32_t whenEmpty) {
        if (stateStack.empty()) {
            lexerState = whenEmpty;
            return;
        }
        lexerState = stateStack.back();
        stateStack.pop_back();
    };
    auto whitespaceRun = [&](size_t& pos) {
        emit(Whitespace, pos, skipClass(text, pos, Blank), pos);
    };
    auto codeStep = [&](size_t& pos) {
        const size_t start = pos;
        const char c = text[pos];
        const char next = at(text, pos + 1);
        if (isBlank(c))
            return whitespaceRun(pos);
        if (c == '"' || c == '\'')
            return emit(String, start, clampEnd(text, skipQuoted(text, pos)), pos);
        if (c == '$' || isLetter(c) || c == '_')
            return appendScanned(tokens, lexIdentifier(text, pos, tokens));
        if (c == '.')
            return appendScanned(tokens, isDigit(next) ? lexNumber(text, pos) : lexOperator(text, pos));
        if (c == '/') {
            if (next == '/')
                return emit(Comment, start, lineEnd(text, pos), pos);
            if (next == '*')
                return emit(Comment, start, skipPast(text, pos + 2, "*/"), pos);
            if (pos + 1 < text.size() && isRegexAllowed(text, pos, tokens))
                return emit(RegexLiteral, start, regexEnd(text, pos), pos);
            return appendScanned(tokens, lexOperator(text, pos));
        }
        if (c == '@')
            return appendScanned(tokens, lexDecorator(text, pos));
        if (c == '}') {
            emit(Brace, start, pos + 1, pos);
            if (!stateStack.empty())
                popState(TsxLexState::Code);
            return;
        }
        if (c == '<' && (isLetter(next) || next == '/' || next == '>' || text.substr(pos + 1, 3) == "!--")) {
            if (text.substr(pos + 1, 3) == "!--")
                return appendScanned(tokens, lexHtmlComment(text, pos));
            if (!opensMarkup(text, tokens))
                return appendScanned(tokens, lexOperator(text, pos));
            emit(JsxTag, start, pos + 1, pos);
            lexerState = TsxLexState::Tag;
            if (next == '>') {
                emit(JsxTag, pos, pos + 1, pos);
                lexerState = TsxLexState::Children;
            } else if (next == '/') {
                emit(JsxTag, pos, pos + 1, pos);
            }
            return;
        }
        if (isDigit(c))
            return appendScanned(tokens, lexNumber(text, pos));
        if (c == '`')
            return appendScanned(tokens, lexTemplateLiteral(text, pos));
        appendScanned(tokens, lexOperator(text, pos));
    };
    auto tagStep = [&](size_t& pos) {
        const size_t start = pos;
        const char c = text[pos];
        if (isBlank(c))
            return whitespaceRun(pos);
        if (c == '"' || c == '\'')
            return emit(String, start, clampEnd(text, skipQuoted(text, pos)), pos);
        if (c == '/') {
            if (at(text, pos + 1) != '>')
                return emit(Other, start, pos + 1, pos);
            emit(JsxTag, start, pos + 2, pos);
            return popState(TsxLexState::Code);
        }
        if (c == '=')
            return emit(JsxTag, start, pos + 1, pos);
        if (isLetter(c) || c == '_') {
            size_t end = pos;
            while (end < text.size()
                   && (isWordChar(text[end]) || text[end] == '-' || text[end] == ':' || text[end] == '.'))
                ++end;
            const int32_t index = lastNonWhitespaceToken(tokens);
            const bool tagName = index >= 0 && tokens[size_t(index)].kind == JsxTag
                && (text[tokens[size_t(index)].start] == '<' || text[tokens[size_t(index)].start] == '/');
            return emit(tagName ? JsxTagName : JsxAttribute, start, end, pos);
        }
        if (c == '{') {
            emit(Brace, start, pos + 1, pos);
            stateStack.push_back(TsxLexState::Tag);
            lexerState = TsxLexState::Code;
            return;
        }
        if (c == '>') {
            emit(JsxTag, start, pos + 1, pos);
            lexerState = TsxLexState::Children;
            return;
        }
        emit(Other, start, pos + 1, pos);
    };
    auto childrenStep = [&](size_t& pos) {
        const size_t start = pos;
        const char c = text[pos];
        if (c == '<' && text.substr(pos, 3) == "</>") {
            emit(JsxTag, start, pos + 3, pos);
            return popState(TsxLexState::Code);
        }
        if (c == '<' && text.substr(pos, 4) == "<!--")
            return appendScanned(tokens, lexHtmlComment(text, pos));
        if (c == '<') {
            // A closing tag pushes as an opening one does and its '>' enters the children state: after an
            // outermost element the tokenizer stays in children until a '{' or a pop brings it back.
            stateStack.push_back(TsxLexState::Children);
            emit(JsxTag, start, pos + 1, pos);
            lexerState = TsxLexState::Tag;
            if (at(text, pos) == '/')
                emit(JsxTag, pos, pos + 1, pos);
            return;
        }
        if (c == '{' && text.substr(pos + 1, 2) == "/*")
            return emit(MarkupComment, start, skipPast(text, pos + 3, "*/}"), pos);
        if (c == '{') {
            emit(Brace, start, pos + 1, pos);
            stateStack.push_back(TsxLexState::Children);
            lexerState = TsxLexState::Code;
            return;
        }
        // Blanks only up to the next '<' or '{' (or the end) are whitespace, anything else there is text.
        size_t end = skipClass(text, pos, Blank);
        const bool blank = end >= text.size() || text[end] == '<' || text[end] == '{';
        while (end < text.size() && text[end] != '<' && text[end] != '{')
            ++end;
        emit(blank ? Whitespace : JsxText, start, end, pos);
    };
    auto step = [&](size_t& pos) {
        if (lexerState == TsxLexState::Tag)
            tagStep(pos);
        else if (lexerState == TsxLexState::Children)
            childrenStep(pos);
        else
            codeStep(pos);
    };
    catchTokenizerFailure("🔴 Exception in TSX tokenize: ", "🔴 Unknown exception in TSX tokenize", [&] {
        runTokenizerLoop(text, tokens, drain, 4, "🔴 TSX Tokenizer exceeded maximum iterations. Possible infinite loop.", Other,
                         step);
    });
}

} // namespace Kav
