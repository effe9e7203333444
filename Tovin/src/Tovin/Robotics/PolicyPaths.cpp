/*
 * Checks a policy path by handing it to ConfineAssetPath inside an AssetMetadata, and logs an
 * error when nothing comes back.
 */
#include "Tovin/Robotics/PolicyPaths.h"

#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Core/Log.h"

namespace Tovin::Robotics {

std::optional<std::filesystem::path> ConfinePolicyPath(const std::filesystem::path& assetDirectory,
                                                       const std::filesystem::path& relative)
{
    AssetMetadata metadata;
    // Only FilePath is filled in; the other metadata fields keep their defaults.
    metadata.FilePath = relative;
    std::optional<std::filesystem::path> confined = ConfineAssetPath(assetDirectory, metadata);
    if (!confined)
        TV_CORE_ERROR("PolicyInferenceNode: path '{}' is outside the asset directory; refused", relative.string());
    return confined;
}

} // namespace Tovin::Robotics
