#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "Tovin/Asset/AssetTypes.h"

namespace Tovin {

// File extension to asset type. Keys are lower case with their leading dot; callers lower-case before the
// lookup. Read-only after static initialisation, so any thread may read it without a lock.
using AssetExtensionMap = std::unordered_map<std::string, AssetType>;
extern const AssetExtensionMap AssetExtensions;

// None for an extension that is not in the table.
AssetType GetAssetTypeForExtension(std::string_view lowerCaseExtension);

} // namespace Tovin
