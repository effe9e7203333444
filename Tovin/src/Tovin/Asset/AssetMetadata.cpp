/*
 * Defines the one shared record whose Handle of 0 makes IsValid() false.
 */
#include "Tovin/Asset/AssetMetadata.h"

namespace Tovin {

const AssetMetadata NullAssetMetadata {};

} // namespace Tovin
