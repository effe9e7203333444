#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Scene/Components/MujocoComponents.h"

namespace Tovin {

// What a convex-decomposition backend is asked to make of one mesh collider: the component's own
// values with the scene's MuJoCo limits and defaults applied (Scene::MakeConvexDecompositionSettings).
struct ConvexDecompositionSettings {
    uint8_t Backend = PhysicsDecompositionComponent::VHACD;
    int32_t MaxHulls = -1;
    int32_t MaxVerticesPerHull = 256;
    float Padding = 0.001f;
    float MinOccupancy = 0.0001f;
    uint32_t AutoSubdivisions = 1;
    bool UseCache = true;
    bool ForceRebuild = false;
    std::vector<PhysicsDecompositionComponent::DetailRegion> DetailRegions;
    float Threshold = 0.05f;
    uint32_t VoxelResolution = 400000;
    uint32_t VHACDMaxVerticesPerHull = 128;
    float VolumeErrorPct = 1.0f;
    uint32_t MaxRecursionDepth = 10;
    bool VHACDInternalThreading = true;
    bool ConcurrentBaking = false;
};

} // namespace Tovin
