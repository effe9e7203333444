#pragma once

#include <filesystem>
#include <optional>

#include "Tovin/Asset/AssetMetadata.h"

namespace Tovin {

// The file of an image or font asset under the active project's asset directory; nothing, after the error
// "<kind> '<path>' lies outside the asset directory" (tag "AssetManager"), for a path that leaves it.
std::optional<std::filesystem::path> ConfinedSourceFile(const AssetMetadata& metadata, const char* kind);

} // namespace Tovin
