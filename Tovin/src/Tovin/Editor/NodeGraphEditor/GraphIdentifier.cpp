/*
 * Makes a display name usable as a C++ identifier by sanitizing it and then stepping aside from
 * reserved words.
 */
#include "Tovin/Editor/NodeGraphEditor/GraphIdentifier.h"

#include <algorithm>
#include <array>

#include "Tovin/Editor/NodeGraphEditor/NodeEditorModel.h"

namespace Tovin {

std::string MakeIdentifier(std::string_view name)
{
    // The size is spelled out, so it has to change with the list. A size larger than the number of
    // entries would leave empty strings at the end, and an empty identifier would then match and
    // become "_".
    static constexpr std::array<std::string_view, 97> Keywords = {
        "alignas", "alignof", "and", "and_eq", "asm", "atomic_cancel", "atomic_commit", "atomic_noexcept", "auto",
        "bitand", "bitor", "bool", "break", "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class",
        "compl", "concept", "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
        "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
        "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long",
        "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private",
        "protected", "public", "reflexpr", "register", "reinterpret_cast", "requires", "return", "short", "signed",
        "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "synchronized", "template", "this",
        "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
        "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
    };
    std::string identifier = NodeEditorModel::SanitizeIdentifier(name);
    // The sanitized text is compared, not the raw name, so a keyword that only appears through
    // sanitizing is caught too. One underscore is enough, because no entry in the list ends in
    // one: "int" becomes "int_", which matches nothing.
    if (std::find(Keywords.begin(), Keywords.end(), identifier) != Keywords.end())
        identifier.push_back('_');
    return identifier;
}

} // namespace Tovin
