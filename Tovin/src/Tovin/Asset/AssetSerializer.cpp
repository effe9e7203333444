/*
 * Gives serializers their default dependency registration and a shared way to read an asset's
 * text.
 */
#include "Tovin/Asset/AssetSerializer.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

void AssetSerializer::RegisterDependencies(const AssetMetadata& metadata) const
{
    AssetManager::RegisterDependency(0, metadata.Handle);
}

std::string AssetSerializer::ReadAssetText(const AssetMetadata& metadata)
{
    const std::optional<std::filesystem::path> path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    // A refused path and a failed read both become an empty string, so callers cannot tell them
    // apart.
    return path ? ReadNonEmptyFile(*path).value_or(std::string()) : std::string();
}

} // namespace Tovin
