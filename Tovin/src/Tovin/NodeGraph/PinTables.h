#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "Tovin/GraphValue/Value.h"

namespace Tovin::Nodes {

// A registry's pin tables, keyed "<node>::<pin>" (exact). Built once at start-up, read-only afterwards.
using PinDefaultTable = std::unordered_map<std::string, GraphValue::Value>;
using PinTypeOverrideTable = std::unordered_map<std::string, int>;

// From registry literals ("MG::LimbIK::in_ChainRoot"), keyed by MakePinKey with strip; a repeated key keeps
// its first value.
PinDefaultTable MakePinDefaultTable(std::initializer_list<std::pair<std::string_view, GraphValue::Value>> entries);
PinTypeOverrideTable MakePinTypeOverrideTable(std::initializer_list<std::pair<std::string_view, int>> entries);

} // namespace Tovin::Nodes
