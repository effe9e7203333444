// The word tables of C# and Java, in the order and with the entries the highlighters are specified with.
#include <array>
#include <string_view>
#include <utility>

#include "Highlight/Colours/ColorSlots.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"

namespace Kav {

namespace {
    // Supplies the C# and Java highlighters with their vocabulary and turns it into lookups when a
    // highlighter is constructed. The word tables are checked at compile time; each constructor
    // then hands them to one lookup per table. It also enters the words a second time, in a
    // combined table that tags a word with its kinds, and derives a direct lookup from that table
    // once it is filled. The tables are private to this source file and hold views of string
    // literals, which stay valid for the whole run.
    constexpr std::array<std::string_view, 97> CSharpKeywords {
        "abstract", "as", "base", "break", "case", "catch", "checked", "class", "const", "continue", "default",
        "delegate", "do", "else", "enum", "event", "explicit", "extern", "finally", "fixed", "for", "foreach",
        "goto", "if", "implicit", "in", "interface", "internal", "is", "lock", "namespace", "new", "operator",
        "out", "override", "params", "private", "protected", "public", "readonly", "ref", "return", "sealed",
        "sizeof", "stackalloc", "static", "struct", "switch", "this", "throw", "try", "typeof", "unchecked",
        "unsafe", "using", "virtual", "volatile", "while", "add", "alias", "ascending", "async", "await", "by",
        "descending", "dynamic", "equals", "from", "get", "global", "group", "into", "join", "let", "nameof", "on",
        "orderby", "partial", "remove", "select", "set", "value", "var", "when", "where", "yield", "unmanaged",
        "nint", "nuint", "notnull", "and", "or", "not", "record", "init", "with", "managed",
    };

    // "nint", "nuint" and "dynamic" also stand in CSharpKeywords, so they are entered both as
    // keyword and as type; the other sixteen are in no other C# table.
    constexpr std::array<std::string_view, 19> CSharpTypes {
        "bool", "byte", "sbyte", "char", "decimal", "double", "float", "int", "uint", "nint", "nuint", "long",
        "ulong", "short", "ushort", "object", "string", "void", "dynamic",
    };

    constexpr std::array<std::string_view, 3> CSharpLiterals {
        "true", "false", "null",
    };

    // Longer operators come first, so each one stands before its own prefixes: ">>=" before ">>",
    // and ">>" before ">". No static_assert covers this table: a size larger than the list would
    // compile and leave empty entries at the end.
    constexpr std::array<std::pair<std::string_view, int32_t>, 38> CSharpOperators { {
        { ">>=", CSharpTokenKind::Operator }, { "<<=", CSharpTokenKind::Operator },
        { "==", CSharpTokenKind::Operator }, { "!=", CSharpTokenKind::Operator },
        { ">=", CSharpTokenKind::Operator }, { "<=", CSharpTokenKind::Operator },
        { "&&", CSharpTokenKind::Operator }, { "||", CSharpTokenKind::Operator },
        { "??", CSharpTokenKind::Operator }, { "?.", CSharpTokenKind::Operator },
        { "=>", CSharpTokenKind::Operator }, { "++", CSharpTokenKind::Operator },
        { "--", CSharpTokenKind::Operator }, { "+=", CSharpTokenKind::Operator },
        { "-=", CSharpTokenKind::Operator }, { "*=", CSharpTokenKind::Operator },
        { "/=", CSharpTokenKind::Operator }, { "%=", CSharpTokenKind::Operator },
        { "&=", CSharpTokenKind::Operator }, { "|=", CSharpTokenKind::Operator },
        { "^=", CSharpTokenKind::Operator }, { "::", CSharpTokenKind::Operator },
        { "<<", CSharpTokenKind::Operator }, { ">>", CSharpTokenKind::Operator },
        { "+", CSharpTokenKind::Operator }, { "-", CSharpTokenKind::Operator }, { "*", CSharpTokenKind::Operator },
        { "/", CSharpTokenKind::Operator }, { "%", CSharpTokenKind::Operator }, { "=", CSharpTokenKind::Operator },
        { ">", CSharpTokenKind::Operator }, { "<", CSharpTokenKind::Operator }, { "!", CSharpTokenKind::Operator },
        { "&", CSharpTokenKind::Operator }, { "|", CSharpTokenKind::Operator }, { "^", CSharpTokenKind::Operator },
        { "~", CSharpTokenKind::Operator }, { "?", CSharpTokenKind::Operator },
    } };

    // The run up to "while" is reserved in Java. The words from "exports" on are keywords only in
    // certain places, but the table knows no context, so a variable named "record" or "to" matches
    // too.
    constexpr std::array<std::string_view, 57> JavaKeywords {
        "abstract", "assert", "break", "case", "catch", "class", "const", "continue", "default", "do", "else",
        "enum", "extends", "final", "finally", "for", "goto", "if", "implements", "import", "instanceof",
        "interface", "native", "new", "package", "private", "protected", "public", "return", "static", "strictfp",
        "super", "switch", "synchronized", "this", "throw", "throws", "transient", "try", "volatile", "while",
        "exports", "module", "non-sealed", "open", "opens", "permits", "provides", "record", "requires", "sealed",
        "to", "transitive", "uses", "var", "when", "yield",
    };

    constexpr std::array<std::string_view, 9> JavaTypes {
        "boolean", "byte", "char", "short", "int", "long", "float", "double", "void",
    };

    constexpr std::array<std::string_view, 3> JavaLiterals {
        "true", "false", "null",
    };

    // Not sorted strictly by length: ">>" stands before ">>>", so table order alone does not give
    // the longest match.
    constexpr std::array<std::pair<std::string_view, int32_t>, 39> JavaOperators { {
        { "<<=", JavaTokenKind::Operator }, { ">>=", JavaTokenKind::Operator }, { ">>>=", JavaTokenKind::Operator },
        { "==", JavaTokenKind::Operator }, { "!=", JavaTokenKind::Operator }, { ">=", JavaTokenKind::Operator },
        { "<=", JavaTokenKind::Operator }, { "&&", JavaTokenKind::Operator }, { "||", JavaTokenKind::Operator },
        { "++", JavaTokenKind::Operator }, { "--", JavaTokenKind::Operator }, { "+=", JavaTokenKind::Operator },
        { "-=", JavaTokenKind::Operator }, { "*=", JavaTokenKind::Operator }, { "/=", JavaTokenKind::Operator },
        { "%=", JavaTokenKind::Operator }, { "&=", JavaTokenKind::Operator }, { "|=", JavaTokenKind::Operator },
        { "^=", JavaTokenKind::Operator }, { "<<", JavaTokenKind::Operator }, { ">>", JavaTokenKind::Operator },
        { ">>>", JavaTokenKind::Operator }, { "->", JavaTokenKind::Operator }, { "::", JavaTokenKind::Operator },
        { "+", JavaTokenKind::Operator }, { "-", JavaTokenKind::Operator }, { "*", JavaTokenKind::Operator },
        { "/", JavaTokenKind::Operator }, { "%", JavaTokenKind::Operator }, { "=", JavaTokenKind::Operator },
        { ">", JavaTokenKind::Operator }, { "<", JavaTokenKind::Operator }, { "!", JavaTokenKind::Operator },
        { "&", JavaTokenKind::Operator }, { "|", JavaTokenKind::Operator }, { "^", JavaTokenKind::Operator },
        { "~", JavaTokenKind::Operator }, { "?", JavaTokenKind::Operator }, { ":", JavaTokenKind::Operator },
    } };

    // The tokenizers take a word that starts with a capital for none of the tables.
    template <typename List>
    constexpr bool allStartLowerCase(const List& words)
    {
        // The empty test has to come first, because word[0] may not be read on an empty view. It
        // also catches an array size larger than its list, since the surplus entries are empty.
        // "Record" fails because 'R' sorts before 'a'.
        for (std::string_view word : words)
            if (word.empty() || word[0] < 'a' || word[0] > 'z')
                return false;
        return true;
    }
    // Stops the build when a table breaks the rule. Only the first character is tested, so the
    // hyphen in Java's "non-sealed" passes.
    static_assert(allStartLowerCase(CSharpKeywords) && allStartLowerCase(CSharpTypes)
                  && allStartLowerCase(CSharpLiterals));
    static_assert(allStartLowerCase(JavaKeywords) && allStartLowerCase(JavaTypes) && allStartLowerCase(JavaLiterals));

} // namespace

// Only stores the settings pointer; nothing here reads through it.
CSharpHighlight::CSharpHighlight(Settings* settingsRef)
    : settings(settingsRef), keywords(CSharpKeywords), types(CSharpTypes), literals(CSharpLiterals), operators(CSharpOperators)
{
    wordKinds.add(CSharpKeywords, KeywordBit);
    wordKinds.add(CSharpTypes, TypeBit);
    wordKinds.add(CSharpLiterals, LiteralBit);
    // Words that C# puts before a name, as in "class Foo", "new Foo()" or "x as Foo". All eleven
    // are in CSharpKeywords too, so each is entered under both bits. The array is a temporary that
    // ends with this statement; the literals its views point to live on.
    wordKinds.add(std::array<std::string_view, 11> { "class", "interface", "struct", "enum", "delegate", "record",
                                                      "namespace", "new", "event", "is", "as" },
                  NamesClassBit);
    wordKinds.add(std::array<std::string_view, 1> { "using" }, NamesNamespaceBit);
    // Built from wordKinds, so it has to follow the last add.
    directKinds = DirectWordKinds(wordKinds);
    // Gives every slot a defined value until real colours are set.
    colors.fill(TransparentBlack);
}

JavaHighlight::JavaHighlight(Settings* settingsRef)
    : settings(settingsRef), keywords(JavaKeywords), types(JavaTypes), literals(JavaLiterals), operators(JavaOperators)
{
    wordKinds.add(JavaKeywords, KeywordBit);
    wordKinds.add(JavaTypes, TypeBit);
    wordKinds.add(JavaLiterals, LiteralBit);
    // As for C#, these words are also entered as keywords. There is no namespace bit here:
    // "import" and "package" are plain keywords.
    wordKinds.add(std::array<std::string_view, 8> { "class", "interface", "enum", "record", "new", "extends",
                                                     "implements", "throws" },
                  NamesClassBit);
    // Must stay below the add calls, as it is derived from what they entered.
    directKinds = DirectWordKinds(wordKinds);
    colors.fill(TransparentBlack);
}

} // namespace Kav
