/*
 * Merges one collider's decomposition settings with the scene's MuJoCo settings into the record
 * used for baking. Shape details come from the component, while threading, recursion depth and the
 * VHACD limits come from the scene. Threshold and voxel resolution draw on both.
 */
#include "Tovin/Scene/ConvexDecompositionSettings.h"

#include <algorithm>

#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"

namespace Tovin {

ConvexDecompositionSettings Scene::MakeConvexDecompositionSettings(const PhysicsDecompositionComponent& component,
                                                                   const SceneSettings& settings, bool force)
{
    const MujocoTaskSettings& mujoco = settings.MujocoSettings;
    ConvexDecompositionSettings result;
    result.Backend = component.ConvexBackendOverride ? component.ConvexBackend : mujoco.DefaultBackend;
    result.MaxHulls = component.ConvexMaxHulls;
    result.MaxVerticesPerHull = component.ConvexMaxVerticesPerHull;
    result.Padding = component.ConvexPadding;
    result.MinOccupancy = component.ConvexMinOccupancy;
    result.AutoSubdivisions = component.ConvexAutoSubdivisions;
    result.UseCache = true;
    // Either the caller or the component can demand a rebuild; the flag is only read here, so it
    // stays set until other code clears it.
    result.ForceRebuild = force || component.RuntimeState[0] != 0; // RuntimeState[0]: needs a rebake
    result.DetailRegions = component.ConvexDetailRegions;
    // The scene value is a ceiling: a component threshold of 0.05 under a maximum of 0.02 gives
    // 0.02, while 0.01 stays 0.01.
    result.Threshold = std::min(mujoco.MaxThreshold, component.ConvexThreshold);
    result.VoxelResolution = std::min(mujoco.MaxVoxelResolution, component.ConvexVoxelResolution);
    result.VHACDMaxVerticesPerHull = mujoco.VHACDMaxVerticesPerHull;
    result.VolumeErrorPct = mujoco.VolumeErrorPct;
    result.MaxRecursionDepth = mujoco.MaxRecursionDepth;
    result.VHACDInternalThreading = mujoco.VHACDInternalThreading;
    result.ConcurrentBaking = mujoco.ConcurrentBaking;
    return result;
}

} // namespace Tovin
