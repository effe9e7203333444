#pragma once

#include <cstdint>
#include <string_view>

#include "Tovin/Core/UUID.h"

namespace Tovin {

// Names an asset; 0 means no asset. Carries no type.
using AssetHandle = UUID;

enum class AssetType : uint16_t {
    None = 0,
    Scene = 1,
    Prefab = 2,
    Mesh = 3,
    StaticMesh = 4,
    MeshSource = 5,
    ConvexHull = 6,
    Material = 7,
    Texture = 8,
    EnvMap = 9,
    Audio = 10,
    SoundConfig = 11,
    SpatializationConfig = 12,
    Font = 13,
    Script = 14,
    ScriptFile = 15,
    MeshCollider = 16,
    SoundGraphSound = 17,
    Animation = 18,
    AnimationGraph = 19,
    MujocoScene = 20,
    Motion = 21,
    MotionGraph = 22,
    OnnxModel = 23,
    ParquetFile = 24,
};

// Progress of an asynchronous load of one asset file. 2 is not used.
enum class AssetStatus : uint32_t {
    None = 0,
    Ready = 1,
    Loading = 3,
};

// The name written into text files and messages; "None" for any value outside the enumeration.
const char* AssetTypeToString(AssetType type);

namespace Utils {
    // Case-sensitive inverse of AssetTypeToString; also takes the older "MeshAsset". Unknown text is None.
    AssetType AssetTypeFromString(std::string_view name);
}

} // namespace Tovin
