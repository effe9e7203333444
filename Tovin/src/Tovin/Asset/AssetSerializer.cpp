#include "Tovin/Asset/AssetSerializer.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetMetadata.h"

namespace Tovin {

void AssetSerializer::RegisterDependencies(const AssetMetadata& metadata) const
{
    AssetManager::RegisterDependency(0, metadata.Handle);
}

} // namespace Tovin
