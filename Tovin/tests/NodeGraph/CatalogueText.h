#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"

namespace Tovin::Testing {

// Texts of registries and pins for the catalogue tests.

// "Name:Type" per pin, "[]" after an array pin's type, joined by ", ".
inline std::string PinText(const std::vector<Pin*>& pins)
{
    std::string text;
    for (const Pin* pin : pins) {
        if (!text.empty())
            text += ", ";
        text += pin->Name + ":" + std::string(pin->GetTypeString());
        if (pin->Storage == EPinStorage::Array)
            text += "[]";
    }
    return text;
}

// A registry's categories, or one category's entries, in iteration order.
inline std::vector<std::string> Keys(const Nodes::NodeCatalogue& registry)
{
    std::vector<std::string> keys;
    for (const auto& [category, entries] : registry)
        keys.push_back(category);
    return keys;
}

inline std::vector<std::string> Keys(const Nodes::NodeCatalogue& registry, const std::string& category)
{
    std::vector<std::string> keys;
    for (const auto& [name, creator] : registry.at(category))
        keys.push_back(name);
    return keys;
}

inline std::unique_ptr<Node> Spawn(const Nodes::NodeCatalogue& registry, std::string_view category, std::string_view name)
{
    return std::unique_ptr<Node>(Nodes::SpawnNodeStatic(registry, category, name));
}

} // namespace Tovin::Testing
