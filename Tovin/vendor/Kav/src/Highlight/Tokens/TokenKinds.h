#pragma once

#include <cstdint>

// The token kinds of the hand-written highlighters. The numbers are a contract between a language's
// tokenizer, its lexing routines and its colouring driver; the same number means different things in two
// languages. Each enumeration is unscoped inside its own namespace so that a kind converts to the token's
// 32-bit field as it is.
namespace Kav {

namespace CSharpTokenKind {
    enum Kind : int32_t {
        Whitespace = 0, Identifier = 1, Keyword = 2, PrimitiveType = 3, String = 4, VerbatimString = 5,
        InterpolatedString = 6, CharLiteral = 7, Number = 8, Comment = 9, DocComment = 10, Preprocessor = 11,
        Operator = 12, Paren = 13, Bracket = 14, Brace = 15, Semicolon = 16, Comma = 17, Dot = 18, Colon = 19,
        Other = 20, Function = 21, ClassName = 22, Attribute = 23, NamespaceName = 24,
    };
}

namespace JavaTokenKind {
    enum Kind : int32_t {
        Whitespace = 0, Identifier = 1, Keyword = 2, PrimitiveType = 3, String = 4, CharLiteral = 5, Number = 6,
        Comment = 7, Operator = 8, Paren = 9, Bracket = 10, Brace = 11, Semicolon = 12, Comma = 13, Dot = 14,
        Other = 15, Function = 16, ClassName = 17, Annotation = 18,
    };
}

namespace CppTokenKind {
    enum Kind : int32_t {
        Whitespace = 0, Identifier = 1, Keyword = 2, String = 3, Number = 4, Comment = 5, Preprocessor = 6,
        Operator = 7, Paren = 8, Bracket = 9, Brace = 10, Semicolon = 11, Comma = 12, Dot = 13, Other = 14,
        Function = 15, ScopeResolution = 23,
    };
}

namespace PythonTokenKind {
    enum Kind : int32_t {
        Whitespace = 0, Identifier = 1, Keyword = 2, String = 3, Number = 4, Comment = 5, Operator = 6, Paren = 7,
        Bracket = 8, Brace = 9, Colon = 10, Comma = 11, Dot = 12, Other = 13, Function = 14, ClassKeyword = 15,
        Decorator = 16, Self = 17, Builtin = 18,
    };
}

namespace CssTokenKind {
    enum Kind : int32_t {
        Whitespace = 0, Comment = 1, AtRule = 2, TagSelector = 3, IdSelector = 4, ClassSelector = 5,
        AttributeSelector = 6, PseudoSelector = 7, Property = 8, ValueKeyword = 9, Number = 10, String = 11,
        Color = 12, Function = 13, Punctuation = 14, Other = 15,
    };
}

// One code space for the markup and the sub-tokens of script (16 to 23) and style (25 to 36) blocks.
namespace HtmlTokenKind {
    enum Kind : int32_t {
        Whitespace = 0, Text = 1, TagName = 2, AttributeName = 3, AttributeValue = 5, Comment = 6,
        ScriptBlock = 7, StyleBlock = 8, TagEnd = 9, Equals = 10, Entity = 14, ScriptKeyword = 16,
        ScriptFunction = 17, ScriptString = 18, ScriptNumber = 19, ScriptComment = 20, ScriptBrace = 21,
        ScriptPunctuation = 22, ScriptIdentifier = 23, StyleProperty = 25, StyleValue = 26, StyleBrace = 27,
        StyleColon = 28, StyleSemicolon = 29, StyleComment = 30, StyleNumber = 31, StyleHexColor = 33,
        StyleFunction = 34, StyleBang = 35, StyleAt = 36,
    };
}

// JSX alone does not use 0 for whitespace.
namespace JsxTokenKind {
    enum Kind : int32_t {
        Function = 0, Whitespace = 1, Identifier = 2, ClassName = 3, Keyword = 4, String = 5, TemplateText = 6,
        TemplateHoleStart = 7, TemplateHoleEnd = 8, Number = 9, Comment = 10, Operator = 11, Paren = 12,
        Bracket = 13, Brace = 14, Colon = 15, Comma = 16, Dot = 17, Arrow = 18, Other = 19, ReactHook = 20,
        Markup = 21,
    };
}

namespace TsxTokenKind {
    enum Kind : int32_t {
        Whitespace = 0, Identifier = 1, Keyword = 2, Type = 3, String = 4, TemplateLiteral = 5, Number = 6,
        Comment = 7, MarkupComment = 8, Operator = 10, Paren = 11, Bracket = 12, Brace = 13, Semicolon = 14,
        Comma = 15, Dot = 16, Colon = 17, Other = 18, Function = 19, ClassName = 20, Decorator = 21, JsxTag = 22,
        JsxTagName = 23, JsxAttribute = 24, JsxText = 25, RegexLiteral = 26, OptionalChaining = 27,
    };
}

// The JSX tokenizer's states (the top of its stack) and the TSX tokenizer's.
namespace JsxLexState {
    enum Kind : int32_t { Code = 0, ReturnBlock = 1, TemplateLiteral = 2 };
}
namespace TsxLexState {
    enum Kind : int32_t { Code = 0, Tag = 1, Children = 2 };
}

} // namespace Kav
