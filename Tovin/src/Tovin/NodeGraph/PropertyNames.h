#pragma once

#include <string>
#include <string_view>

namespace Tovin {

class PropertySet;

// True when the set holds an entry of exactly this name.
bool PropertySetContains(const PropertySet& set, std::string_view name);
// base when free, else the first free of base_2, base_3, ...
std::string MakeUniquePropertyName(std::string_view base, const PropertySet& set);
// False when the set holds the name, or the name without blanks, or that blank-free name is a reserved word.
bool IsPropertyNameAvailable(std::string_view name, const PropertySet& set);
// One of the 50 words a graph property may not be called (exact, case-sensitive).
bool IsReservedWord(std::string_view name);

} // namespace Tovin
