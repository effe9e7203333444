/*
 * Answers questions about property names against a PropertySet and a fixed word list. The set is
 * reached through PropertySetContains, which compares names exactly, and nothing here changes it,
 * so a name found free stays free only until the caller adds to the set.
 */
#include "Tovin/NodeGraph/PropertyNames.h"

#include <algorithm>
#include <array>

#include "Tovin/NodeGraph/PropertySet.h"

namespace Tovin {

bool PropertySetContains(const PropertySet& set, std::string_view name)
{
    const std::vector<std::string> names = set.GetNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The count starts at 2 because the bare base stands for the first. With "Speed" and "Speed_2" in
// the set, "Speed" gives "Speed_3". Reserved words are not looked at here.
std::string MakeUniquePropertyName(std::string_view base, const PropertySet& set)
{
    if (!PropertySetContains(set, base))
        return std::string(base);
    for (int n = 2;; ++n) {
        std::string candidate = std::string(base) + "_" + std::to_string(n);
        if (!PropertySetContains(set, candidate))
            return candidate;
    }
}

bool IsPropertyNameAvailable(std::string_view name, const PropertySet& set)
{
    if (PropertySetContains(set, name))
        return false;
    // Blanks go before the word lookup, so "in put" is refused as "input".
    std::string compact(name);
    std::erase(compact, ' ');
    return !PropertySetContains(set, compact) && !IsReservedWord(compact);
}

bool IsReservedWord(std::string_view name)
{
    // A new word needs the array size raised with it; a size above the word count would pad the
    // list with empty views, and an empty name would then count as reserved.
    static constexpr std::array<std::string_view, 50> Words = {
        "if", "do",
        "for", "let", "var", "int", "try",
        "else", "bool", "true", "case", "enum", "loop", "void",
        "while", "break", "const", "int32", "int64", "float", "false", "using", "fixed", "graph", "input", "event",
        "class", "catch", "throw",
        "output", "return", "string", "struct", "import", "switch", "public", "double",
        "private", "float32", "float64", "default", "complex",
        "continue", "external", "operator",
        "processor", "namespace", "complex32", "complex64",
        "connection",
    };
    return std::find(Words.begin(), Words.end(), name) != Words.end();
}

} // namespace Tovin
