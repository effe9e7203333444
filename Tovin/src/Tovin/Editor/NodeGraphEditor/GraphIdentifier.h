#pragma once

#include <string>
#include <string_view>

namespace Tovin {

// The identifier form of a display name: sanitized (NodeEditorModel::SanitizeIdentifier), then a trailing
// '_' when it equals one of the C++ keywords (case-sensitive: "class" gives "class_", "Class" stays).
std::string MakeIdentifier(std::string_view name);

} // namespace Tovin
