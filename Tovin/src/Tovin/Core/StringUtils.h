#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text helpers. Text is narrow; character classes are those of the C locale. Any thread.
namespace Tovin::Utils {

// "1.50 KB", "2.00 MB", ...: the largest unit (bytes, KB, MB, GB) the count reaches, two decimals.
std::string BytesToString(uint64_t bytes);

// Case-insensitive comparison of the first min(a.size(), b.size()) characters, so a text compares equal to
// any of its prefixes. Negative, 0 or positive.
int CompareIgnoreCase(std::string_view a, std::string_view b);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Lower-cases in place and returns the same string.
std::string& ToLower(std::string& text);
std::string ToLowerCopy(std::string_view text);

// The text before the last '.', or the whole text when it has none.
std::string RemoveExtension(const std::string& text);
// Drops every space, line feed, carriage return, tab, form feed and vertical tab.
std::string RemoveWhitespace(const std::string& text);

// Pieces between delimiter characters. Empty pieces before the first and between delimiters are dropped;
// the piece after the last delimiter is always kept: "a//b" -> {a, b}, "a/" -> {a, ""}, "" -> {""}.
std::vector<std::string> SplitString(std::string_view text, std::string_view delimiters);
std::vector<std::string> SplitStringByChar(std::string_view text, char delimiter);

// The part after the last '/' or '\'; a view into the argument.
std::string_view GetFilename(std::string_view path);

// Inserts the separator before every upper-case character except the first; with onlyBeforeWord only
// before an upper-case character followed by a lower-case one.
std::string SplitCamelCase(std::string_view text, std::string_view separator, bool onlyBeforeWord = false);

// Display name of a type: "Ns::AnimationPlayer" -> "Animation Player", "GetRandom<int64_t>" ->
// "Get Random (Int64_t)".
std::string MakeDisplayName(std::string_view typeName);
// "Add<float>" -> "Add (Float)".
std::string SpaceTemplateArguments(std::string_view text);

// Every occurrence of the pattern replaced, left to right; the search resumes after each replacement, so what
// a replacement inserts is never searched again. An empty pattern gives the text back unchanged.
std::string ReplaceAll(std::string text, std::string_view pattern, std::string_view replacement);

} // namespace Tovin::Utils
