/*
 * Converts asset types to their names and back through one table indexed by the enum value.
 */
#include "Tovin/Asset/AssetTypes.h"

#include <array>

namespace Tovin {

namespace {
    // The order must match AssetType: Texture is 8 and its name stands at index 8. A new type
    // needs its name here and a larger array size.
    constexpr std::array<const char*, 25> s_AssetTypeNames = {
        "None", "Scene", "Prefab", "Mesh", "StaticMesh", "MeshSource", "ConvexHull", "Material", "Texture",
        "EnvMap", "Audio", "SoundConfig", "SpatializationConfig", "Font", "Script", "ScriptFile", "MeshCollider",
        "SoundGraphSound", "Animation", "AnimationGraph", "MujocoScene", "Motion", "MotionGraph", "OnnxModel",
        "ParquetFile",
    };
}

const char* AssetTypeToString(AssetType type)
{
    auto index = size_t(type);
    return index < s_AssetTypeNames.size() ? s_AssetTypeNames[index] : s_AssetTypeNames[0];
}

AssetType Utils::AssetTypeFromString(std::string_view name)
{
    // One-way: MeshSource is written back as "MeshSource".
    if (name == "MeshAsset")
        return AssetType::MeshSource;
    for (size_t i = 0; i < s_AssetTypeNames.size(); i++) {
        if (name == s_AssetTypeNames[i])
            return AssetType(i);
    }
    return AssetType::None;
}

} // namespace Tovin
