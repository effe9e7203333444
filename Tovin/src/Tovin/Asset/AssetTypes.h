#pragma once

#include <cstdint>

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

} // namespace Tovin
