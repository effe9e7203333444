#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Physics/Mujoco/Decomposition/DecompositionTypes.h"

namespace Tovin {

// What the scene's baking hands a MuJoCo rebuild: assets and mesh data it loaded in advance, and the
// progress of the decomposition running for a mesh collider, which a display on another thread reads.
struct MujocoCompileProgress {
    std::unordered_map<AssetHandle, Ref<Asset>> PreloadedAssets;
    // Static mesh handle to the mesh ready for decomposition.
    std::unordered_map<AssetHandle, DecompositionMesh> PreloadedMeshes;
    mutable std::mutex Mutex; // guards CurrentItemName
    std::string CurrentItemName;
    ConvexDecompositionProgress DecompositionProgress;
    std::atomic<bool> IsBaking = false;

    void SetCurrentItemName(const std::string& name)
    {
        std::lock_guard lock(Mutex);
        CurrentItemName = name;
    }
    std::string GetCurrentItemName() const
    {
        std::lock_guard lock(Mutex);
        return CurrentItemName;
    }
};

} // namespace Tovin
