#pragma once

#include <optional>
#include <string>

#include "Tovin/Asset/AssetTypes.h"

namespace Tovin::Audio {

class ResourceManager;

// The name a voice's source is known by. In the player: the handle in decimal digits, which the layer's
// file system serves from the sound bank; with bankOwner, only when its bank holds the handle. Elsewhere:
// the asset's file path, when the asset manager knows the handle as an asset of the expected type.
// None for handle 0.
std::optional<std::string> FindSoundSourceName(AssetHandle handle, AssetType expected, const ResourceManager* bankOwner);

} // namespace Tovin::Audio
