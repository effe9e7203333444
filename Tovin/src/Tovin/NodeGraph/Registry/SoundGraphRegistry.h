#pragma once

#include <string>
#include <unordered_map>

#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"

// What the sound-graph node registry builds at start-up; read-only afterwards, any thread.
namespace Tovin::SoundGraph {

const Nodes::NodeCatalogue& NodeRegistry();

// "<display name>::<member>" (member without "in_"/"out_" and a trailing "_Raw") -> the tokens of that
// enumeration pin; the lists are the table's.
using EnumTokenTable = std::unordered_map<std::string, const Nodes::EnumTokenList*>;
const EnumTokenTable& GetEnumTokenTable();

} // namespace Tovin::SoundGraph
