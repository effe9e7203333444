/*
 * Formats sizes, compares and splits text, and turns type names into display names, one byte at a
 * time. The functions share no state. Case handling goes through the small helpers at the top, and
 * MakeDisplayName chains SplitCamelCase and SpaceTemplateArguments in an order that matters.
 */
#include "Tovin/Core/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Tovin::Utils {

namespace {
    // The cast matters in all four helpers: the C functions are undefined for negative values,
    // which a signed char gives for bytes above 127.
    char Lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }
    char Upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }
    bool IsUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
    bool IsLower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }

    std::string FormatUnit(double value, const char* unit)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%.2f %s", value, unit);
        return text;
    }
}

std::string BytesToString(uint64_t bytes)
{
    constexpr uint64_t KB = 1024, MB = KB * 1024, GB = MB * 1024;
    // A float keeps about 7 digits, so large counts are rounded. The unit is chosen from the exact
    // integer before the rounding to two decimals: 1048575 is still below 1 MB and gives "1024.00
    // KB".
    float count = float(bytes);
    if (bytes >= GB)
        return FormatUnit(count / float(GB), "GB");
    if (bytes >= MB)
        return FormatUnit(count / float(MB), "MB");
    if (bytes >= KB)
        return FormatUnit(count / float(KB), "KB");
    return FormatUnit(count, "bytes");
}

int CompareIgnoreCase(std::string_view a, std::string_view b)
{
    size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; i++) {
        // Going through unsigned char sorts bytes above 127 after ASCII instead of before it.
        int difference = int(static_cast<unsigned char>(Lower(a[i]))) - int(static_cast<unsigned char>(Lower(b[i])));
        if (difference != 0)
            return difference;
    }
    return 0;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    // The size test must come first, since std::equal reads a.size() characters from b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string& ToLower(std::string& text)
{
    std::transform(text.begin(), text.end(), text.begin(), Lower);
    return text;
}

std::string ToLowerCopy(std::string_view text)
{
    std::string copy(text);
    return ToLower(copy);
}

std::string RemoveExtension(const std::string& text)
{
    size_t dot = text.find_last_of('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

std::string RemoveWhitespace(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != '\v')
            result.push_back(c);
    }
    return result;
}

std::vector<std::string> SplitString(std::string_view text, std::string_view delimiters)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        // A start at the very end finds nothing, which leads to the final piece below. For "a/"
        // the slash is found at 1 and start becomes 2, the text's size; substr accepts that
        // position and gives the empty last piece.
        size_t found = delimiters.empty() || start >= text.size() ? std::string_view::npos : text.find_first_of(delimiters, start);
        if (found != start)
            pieces.emplace_back(text.substr(start, found == std::string_view::npos ? std::string_view::npos : found - start));
        if (found == std::string_view::npos)
            break;
        start = found + 1;
        if (start > text.size())
            break;
    }
    return pieces;
}

std::vector<std::string> SplitStringByChar(std::string_view text, char delimiter)
{
    // The view points at the parameter, which is enough because the pieces are copied into
    // strings.
    return SplitString(text, std::string_view(&delimiter, 1));
}

std::string_view GetFilename(std::string_view path)
{
    // Always the last piece SplitString would give: everything after the last separator.
    size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string SplitCamelCase(std::string_view text, std::string_view separator, bool onlyBeforeWord)
{
    std::string result(text);
    // Backwards, so the positions still to visit do not move.
    for (size_t i = result.size() > 0 ? result.size() - 1 : 0; i >= 1; i--) {
        if (!IsUpper(result[i]))
            continue;
        // Keeps runs of capitals together: "HTTPServer" with a space becomes "HTTP Server", where
        // the plain form gives "H T T P Server".
        if (onlyBeforeWord && !(i + 1 < result.size() && IsLower(result[i + 1])))
            continue;
        result.insert(i, separator);
    }
    return result;
}

std::string MakeDisplayName(std::string_view typeName)
{
    size_t colon = typeName.find_last_of(':');
    if (colon != std::string_view::npos)
        typeName = typeName.substr(colon + 1);
    return SpaceTemplateArguments(SplitCamelCase(typeName, " ", true));
}

std::string SpaceTemplateArguments(std::string_view text)
{
    std::string result(text);
    size_t open = result.find('<');
    if (open == std::string::npos || result.find('>') == std::string::npos)
        return result;
    // open moves along with the '<' it marks: in "Add<float>" it goes from 3 to 4, so the letter
    // raised below is at 5. A one-letter name gets no space: "A<float>" gives "A(Float)".
    if (open >= 2 && result[open - 1] != ' ')
        result.insert(open++, 1, ' ');
    if (open + 1 < result.size())
        result[open + 1] = Upper(result[open + 1]);
    std::replace(result.begin(), result.end(), '<', '(');
    std::replace(result.begin(), result.end(), '>', ')');
    return result;
}

std::string ReplaceAll(std::string text, std::string_view pattern, std::string_view replacement)
{
    // An empty pattern matches at every position, so the loop below would never end.
    if (pattern.empty())
        return text;
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + replacement.size()))
        text.replace(at, pattern.size(), replacement);
    return text;
}

} // namespace Tovin::Utils
