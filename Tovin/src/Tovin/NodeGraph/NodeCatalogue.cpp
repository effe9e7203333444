/*
 * Builds the two-level map from category and display name to node creator, and makes nodes from it
 * by looking up one level after the other.
 */
#include "Tovin/NodeGraph/NodeCatalogue.h"

#include "Tovin/Core/Log.h"

namespace Tovin::Nodes {

NodeCatalogue MakeNodeCatalogue(std::initializer_list<CatalogueCategory> categories)
{
    NodeCatalogue catalogue;
    for (const auto& [category, entries] : categories) {
        std::map<std::string, NodeCreator, std::less<>> nodes;
        for (const auto& [name, creator] : entries)
            nodes.try_emplace(std::string(name), creator);
        // A repeated category is dropped whole; its entries are not merged into the first one.
        catalogue.try_emplace(std::string(category), std::move(nodes));
    }
    return catalogue;
}

Node* SpawnNodeStatic(const NodeCatalogue& catalogue, std::string_view category, std::string_view name)
{
    auto nodes = catalogue.find(category);
    if (nodes == catalogue.end()) {
        TV_CORE_ERROR("SpawnNodeStatic() - Category {0} does not exist", category);
        return nullptr;
    }
    auto creator = nodes->second.find(name);
    if (creator == nodes->second.end()) {
        TV_CORE_ERROR("SpawnNodeStatic() - Category {0} does not contain node type {1}", category, name);
        return nullptr;
    }
    // The creator must return a node, since the result is written to at once. Ownership passes to
    // the caller.
    Node* node = creator->second();
    node->Category = category;
    return node;
}

} // namespace Tovin::Nodes
