/*
 * Gives a loader its file path only after ConfineAssetPath has accepted it for the active
 * project's asset directory; a refused path is logged with the caller's kind word and comes back
 * empty.
 */
#include "Tovin/Renderer/Assets/SourceFiles.h"

#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

std::optional<std::filesystem::path> ConfinedSourceFile(const AssetMetadata& metadata, const char* kind)
{
    std::optional<std::filesystem::path> path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    if (!path)
        TV_CORE_ERROR_TAG("AssetManager", "{} '{}' lies outside the asset directory", kind, metadata.FilePath.generic_string());
    return path;
}

} // namespace Tovin
