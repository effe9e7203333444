#pragma once

#include <string_view>

namespace Tovin {

// The unqualified name of T ("TransformComponent"), from the compiler's name of the type.
template <typename T>
constexpr std::string_view ComponentTypeName()
{
    std::string_view name = __PRETTY_FUNCTION__;
    const size_t with = name.find("T = ");
    name = name.substr(with + 4, name.find_first_of(";]", with) - with - 4);
    if (const size_t blank = name.find(' '); blank != std::string_view::npos)
        name = name.substr(blank + 1);
    if (const size_t qualifier = name.rfind("::"); name.size() > 1 && qualifier != std::string_view::npos)
        name = name.substr(qualifier + 2);
    return name;
}

} // namespace Tovin
