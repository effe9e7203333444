// The word tables of JavaScript/JSX and TypeScript/TSX, in the order and with the entries the highlighters are specified with.
#include <array>
#include <string_view>
#include <utility>

#include "Highlight/Colours/ColorSlots.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"

namespace Kav {

namespace {
    // The word tables keep views into these literals, so the lists need static storage. A size
    // below the number of words does not compile; a larger one leaves empty views at the end,
    // which WordTable::insert skips.
    constexpr std::array<std::string_view, 44> JsxKeywords {
        "function", "const", "let", "var", "if", "else", "return", "import", "export", "default", "class",
        "extends", "super", "this", "new", "try", "catch", "throw", "typeof", "instanceof", "async", "await", "for",
        "of", "while", "do", "switch", "case", "break", "continue", "static", "true", "false", "null", "undefined",
        "void", "delete", "yield", "interface", "type", "as", "from", "in", "is",
    };

    constexpr std::array<std::string_view, 13> JsxReactHooks {
        "useState", "useEffect", "useContext", "useReducer", "useCallback", "useMemo", "useRef", "useLayoutEffect",
        "useImperativeHandle", "Fragment", "createContext", "createRef", "forwardRef",
    };

    // Plain texts with no token kind, unlike TsxOperators. This list also holds "..." and ";",
    // which the TSX one lacks.
    constexpr std::array<std::string_view, 35> JsxOperators {
        "=", "+", "-", "*", "/", "%", "==", "===", "!=", "!==", ">", "<", ">=", "<=", "&&", "||", "!", "?", "=>",
        "...", "++", "--", "+=", "-=", "*=", "/=", "%=", "??", "&", "|", "^", "~", "<<", ">>", ";",
    };

    // The React hooks stand among the keywords here, so "useState" gets the Keyword bit and there
    // is no separate hook set as in JSX.
    constexpr std::array<std::string_view, 85> TsxKeywords {
        "abstract", "as", "async", "await", "break", "case", "catch", "class", "const", "continue", "debugger",
        "default", "delete", "do", "else", "enum", "export", "extends", "false", "finally", "for", "from",
        "function", "if", "implements", "import", "in", "instanceof", "interface", "let", "new", "null", "package",
        "private", "protected", "public", "return", "static", "super", "switch", "this", "throw", "true", "try",
        "typeof", "var", "void", "while", "with", "yield", "any", "boolean", "constructor", "declare", "get",
        "module", "namespace", "never", "readonly", "require", "number", "set", "string", "symbol", "type",
        "undefined", "unique", "unknown", "accessor", "asserts", "infer", "is", "keyof", "out", "override",
        "useState", "useEffect", "useContext", "useReducer", "useCallback", "useMemo", "useRef",
        "useImperativeHandle", "useLayoutEffect", "useDebugValue",
    };

    // Ten of these words, such as "any", "void" and "null", are in TsxKeywords too and end up with
    // both bits in tsxWordKinds. Matching is case-sensitive, so the type "Set" and the keyword
    // "set" are separate entries.
    constexpr std::array<std::string_view, 26> TsxTypes {
        "any", "boolean", "number", "string", "symbol", "void", "null", "undefined", "never", "object", "unknown",
        "bigint", "ReactElement", "JSX.Element", "ReactNode", "ChangeEvent", "MouseEvent", "KeyboardEvent",
        "CSSProperties", "HTMLElement", "HTMLDivElement", "Promise", "Array", "Map", "Set", "Date",
    };

    // The order does not decide a match: WordTable sorts the entries of one first byte longest
    // first, so "===" is tried before "==" and "=". The size must be exact, because the
    // OperatorMap constructor reads text[0] of each entry, even an empty one. "?." is the one
    // entry with a kind of its own. It also affects OperatorMap::alone: "?" before "n" goes to
    // longestPrefix, since "n" (110) and "." (46) share their low six bits.
    constexpr std::array<std::pair<std::string_view, int32_t>, 41> TsxOperators { {
        { "===", TsxTokenKind::Operator }, { "!==", TsxTokenKind::Operator }, { "**=", TsxTokenKind::Operator },
        { "==", TsxTokenKind::Operator }, { "!=", TsxTokenKind::Operator }, { ">=", TsxTokenKind::Operator },
        { "<=", TsxTokenKind::Operator }, { "&&", TsxTokenKind::Operator }, { "||", TsxTokenKind::Operator },
        { "??", TsxTokenKind::Operator }, { "?.", TsxTokenKind::OptionalChaining },
        { "=>", TsxTokenKind::Operator }, { "++", TsxTokenKind::Operator }, { "--", TsxTokenKind::Operator },
        { "+=", TsxTokenKind::Operator }, { "-=", TsxTokenKind::Operator }, { "*=", TsxTokenKind::Operator },
        { "/=", TsxTokenKind::Operator }, { "%=", TsxTokenKind::Operator }, { "&=", TsxTokenKind::Operator },
        { "|=", TsxTokenKind::Operator }, { "^=", TsxTokenKind::Operator }, { "<<=", TsxTokenKind::Operator },
        { ">>=", TsxTokenKind::Operator }, { "<<", TsxTokenKind::Operator }, { ">>", TsxTokenKind::Operator },
        { "**", TsxTokenKind::Operator }, { "+", TsxTokenKind::Operator }, { "-", TsxTokenKind::Operator },
        { "*", TsxTokenKind::Operator }, { "/", TsxTokenKind::Operator }, { "%", TsxTokenKind::Operator },
        { "=", TsxTokenKind::Operator }, { ">", TsxTokenKind::Operator }, { "<", TsxTokenKind::Operator },
        { "!", TsxTokenKind::Operator }, { "&", TsxTokenKind::Operator }, { "|", TsxTokenKind::Operator },
        { "^", TsxTokenKind::Operator }, { "~", TsxTokenKind::Operator }, { "?", TsxTokenKind::Operator },
    } };

} // namespace

namespace {

    // JsxHighlight's word table (1 keywords, 2 hooks).
    WordKinds jsxWordKinds()
    {
        // The two lists have no word in common, so "const" gives 1, "useMemo" gives 2 and an
        // unlisted word 0. A word put in both would give 3, as add ORs the bits.
        WordKinds wordKinds;
        wordKinds.add(JsxKeywords, 1);
        wordKinds.add(JsxReactHooks, 2);
        return wordKinds;
    }

} // namespace

// Each instance builds its own sets and tables from the static lists; only the table behind
// directKinds is shared. The settings pointer is stored and not read here.
JsxHighlight::JsxHighlight(Settings* settingsRef)
    : settings(settingsRef), keywords(JsxKeywords), reactHooks(JsxReactHooks), wordKinds(jsxWordKinds()),
      operators(JsxOperators)
{
    colors.fill(TransparentBlack);
}

const DirectWordKinds& JsxHighlight::directKinds()
{
    // Built on the first call, which pays for the multiplier search, and then kept; C++ makes this
    // initialization thread-safe. The temporary WordKinds may die afterwards because
    // DirectWordKinds copies the bytes of its words. With 57 words the search starts at
    // bit_width(57 * 8 - 1) = 9 bits, or 512 slots.
    static const DirectWordKinds table(jsxWordKinds());
    return table;
}

namespace {

    // TsxHighlight's word table (its bits: TsxWords).
    WordKinds tsxWordKinds()
    {
        using namespace TsxWords;
        // A value is one uint8_t and eight sets are added below, so with one bit per set there is
        // no room for a ninth.
        WordKinds wordKinds;
        wordKinds.add(TsxKeywords, Keyword);
        wordKinds.add(TsxTypes, Type);
        // From here on each word is already in TsxKeywords, so these calls add bits to existing
        // entries and no new words. "class" ends with Keyword, NamesClass and KeywordBeforeName.
        wordKinds.add(std::array<std::string_view, 4> { "class", "interface", "enum", "namespace" }, NamesClass);
        wordKinds.add(std::array<std::string_view, 1> { "type" }, NamesType);
        wordKinds.add(std::array<std::string_view, 3> { "function", "get", "set" }, NamesFunction);
        wordKinds.add(std::array<std::string_view, 5> { "const", "let", "var", "import", "export" }, NamesCalled);
        wordKinds.add(std::array<std::string_view, 2> { "extends", "implements" }, NamesSupertype);
        // This is the union of the NamesClass and NamesType lists; a word added to one of those
        // does not get this bit unless it is listed here too.
        wordKinds.add(std::array<std::string_view, 5> { "class", "interface", "enum", "type", "namespace" },
                      KeywordBeforeName);
        return wordKinds;
    }

} // namespace

TsxHighlight::TsxHighlight(Settings* settingsRef)
    : settings(settingsRef), keywords(TsxKeywords), types(TsxTypes), wordKinds(tsxWordKinds()), operators(TsxOperators)
{
    colors.fill(TransparentBlack);
}

const DirectWordKinds& TsxHighlight::directKinds()
{
    // Shared by all callers like the JSX table. The lists give 101 distinct words (85 keywords and
    // 16 further types), so the search starts at 1024 slots.
    static const DirectWordKinds table(tsxWordKinds());
    return table;
}

} // namespace Kav
