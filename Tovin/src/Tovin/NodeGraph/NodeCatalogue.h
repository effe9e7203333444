#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "Tovin/NodeGraph/Node.h"

namespace Tovin::Nodes {

// The node types a registry offers for one kind of graph: category -> display name -> creator of a new
// node the caller owns. Both levels iterate in byte order. Built once at start-up, read-only afterwards, so
// any thread may read it.
using NodeCreator = std::function<Node*()>;
using NodeCatalogue = std::map<std::string, std::map<std::string, NodeCreator, std::less<>>, std::less<>>;

using CatalogueCategory = std::pair<std::string_view, std::initializer_list<std::pair<std::string_view, NodeCreator>>>;
// From a brace list of categories and their entries; a repeated key keeps its first entry.
NodeCatalogue MakeNodeCatalogue(std::initializer_list<CatalogueCategory> categories);

// A new node of the catalogue's type with its Category set; null, after an error on the core log, when the
// category or the name is missing.
Node* SpawnNodeStatic(const NodeCatalogue& catalogue, std::string_view category, std::string_view name);

} // namespace Tovin::Nodes
