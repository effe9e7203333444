// The word tables of C++ and Python, in the order and with the entries the highlighters are specified with.
#include <array>
#include <string_view>
#include <utility>

#include "Highlight/Colours/ColorSlots.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/PythonHighlight.h"

namespace Kav {

namespace {
    // Holds the C++ and Python vocabulary and builds the lookups of both highlighters from it at
    // construction. Each constructor loads its word and operator tables, then marks the operators
    // that are a single byte in an array indexed by that byte. C++ keeps a second, wider word
    // table for colouring, while Python tags its words with a number per kind. In this table,
    // literals such as "true" and type names such as "int" count as keywords.
    constexpr std::array<std::string_view, 79> CppKeywords {
        "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum", "extern",
        "float", "for", "goto", "if", "int", "long", "register", "return", "short", "signed", "sizeof", "static",
        "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while", "class", "namespace",
        "try", "catch", "throw", "new", "delete", "public", "private", "protected", "virtual", "friend", "inline",
        "template", "typename", "using", "bool", "true", "false", "nullptr", "and", "or", "not", "xor", "and_eq",
        "or_eq", "not_eq", "xor_eq", "bitand", "bitor", "compl", "constexpr", "decltype", "mutable", "noexcept",
        "static_assert", "thread_local", "alignas", "alignof", "char16_t", "char32_t", "export", "explicit",
        "final", "override", "operator", "this",
    };

    // Not keywords of the language, but coloured as such.
    constexpr std::array<std::string_view, 17> CppBuiltInTypes {
        "void", "bool", "char", "int", "float", "double", "long", "int8_t", "int16_t", "int32_t", "int64_t",
        "uint8_t", "uint16_t", "uint32_t", "uint64_t", "size_t", "wchar_t",
    };

    // Shorter operators may stand before longer ones here ("-" before "->" before "->*"), so table
    // order does not give the longest match.
    constexpr std::array<std::pair<std::string_view, int32_t>, 27> CppOperators { {
        { "+", CppTokenKind::Operator }, { "-", CppTokenKind::Operator }, { "*", CppTokenKind::Operator },
        { "/", CppTokenKind::Operator }, { "%", CppTokenKind::Operator }, { "=", CppTokenKind::Operator },
        { "==", CppTokenKind::Operator }, { "!=", CppTokenKind::Operator }, { ">", CppTokenKind::Operator },
        { "<", CppTokenKind::Operator }, { ">=", CppTokenKind::Operator }, { "<=", CppTokenKind::Operator },
        { "&&", CppTokenKind::Operator }, { "||", CppTokenKind::Operator }, { "!", CppTokenKind::Operator },
        { "&", CppTokenKind::Operator }, { "|", CppTokenKind::Operator }, { "^", CppTokenKind::Operator },
        { "~", CppTokenKind::Operator }, { "<<", CppTokenKind::Operator }, { ">>", CppTokenKind::Operator },
        { "++", CppTokenKind::Operator }, { "--", CppTokenKind::Operator }, { "->", CppTokenKind::Operator },
        { ".*", CppTokenKind::Operator }, { "->*", CppTokenKind::Operator }, { "::", CppTokenKind::Operator },
    } };

    // "False", "None" and "True" start with a capital, so a check for lower-case first letters
    // would not hold for Python.
    constexpr std::array<std::string_view, 33> PythonKeywords {
        "and", "as", "assert", "break", "class", "continue", "def", "del", "elif", "else", "except", "False",
        "finally", "for", "from", "global", "if", "import", "in", "is", "lambda", "None", "nonlocal", "not", "or",
        "pass", "raise", "return", "True", "try", "while", "with", "yield",
    };

    constexpr std::array<std::string_view, 12> PythonBuiltins {
        "int", "str", "float", "bool", "list", "dict", "set", "tuple", "bytes", "object", "BaseException",
        "Exception",
    };

    // The last five are words and stand in PythonKeywords as well, so a lookup in either table
    // finds "and".
    constexpr std::array<std::pair<std::string_view, int32_t>, 19> PythonOperators { {
        { "+", PythonTokenKind::Operator }, { "-", PythonTokenKind::Operator }, { "*", PythonTokenKind::Operator },
        { "/", PythonTokenKind::Operator }, { "//", PythonTokenKind::Operator }, { "%", PythonTokenKind::Operator },
        { "**", PythonTokenKind::Operator }, { "=", PythonTokenKind::Operator },
        { "==", PythonTokenKind::Operator }, { "!=", PythonTokenKind::Operator },
        { ">", PythonTokenKind::Operator }, { "<", PythonTokenKind::Operator }, { ">=", PythonTokenKind::Operator },
        { "<=", PythonTokenKind::Operator }, { "and", PythonTokenKind::Operator },
        { "or", PythonTokenKind::Operator }, { "not", PythonTokenKind::Operator },
        { "in", PythonTokenKind::Operator }, { "is", PythonTokenKind::Operator },
    } };

} // namespace

CppHighlight::CppHighlight(Settings* settingsRef)
    : settings(settingsRef), keywords(CppKeywords), keywordColored(CppKeywords), operators(CppOperators)
{
    // Adds to keywordColored only, so "size_t" is coloured like a keyword while keywords still
    // does not contain it. Seven of these names, such as "int", are already there from
    // CppKeywords; the fixed-width integers, "size_t" and "wchar_t" are new.
    for (std::string_view type : CppBuiltInTypes)
        keywordColored.insert(type, true);
    // Longer operators are skipped and do not mark their first byte: "::" leaves ':' unmarked,
    // whereas '-' is marked by its own entry. The cast keeps the index from being negative where
    // char is signed.
    for (const auto& entry : CppOperators)
        if (entry.first.size() == 1)
            oneByteOperators[uint8_t(entry.first[0])] = true;
    colors.fill(TransparentBlack);
}

PythonHighlight::PythonHighlight(Settings* settingsRef)
    : settings(settingsRef), keywords(PythonKeywords), builtins(PythonBuiltins), operators(PythonOperators)
{
    // Keywords are tagged 1 and builtins 2; no word is in both tables.
    wordKinds.add(PythonKeywords, 1);
    wordKinds.add(PythonBuiltins, 2);
    // Marks eight bytes: + - * / % = > and <. Word operators such as "in" are longer than one byte
    // and stay out.
    for (const auto& entry : PythonOperators)
        if (entry.first.size() == 1)
            oneByteOperators[uint8_t(entry.first[0])] = true;
    colors.fill(TransparentBlack);
}

} // namespace Kav
