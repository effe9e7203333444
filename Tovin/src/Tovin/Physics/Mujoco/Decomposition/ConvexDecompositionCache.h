#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Asset/ConvexDecompositionSettings.h"
#include "Tovin/Physics/Mujoco/Decomposition/DecompositionTypes.h"

namespace Tovin {

// Decompositions of mesh colliders kept on disk: one "TCJM" file per mesh handle and key
// ("{handle}-{key:016x}.mjcch") in the active project's Cache/Mujoco/Convex, so a later build loads the hulls
// instead of decomposing again. The cancel flag, when given, stops a decomposition with an empty result.
class ConvexDecompositionCache {
public:
    static constexpr uint32_t Magic = 0x4D4A4354; // "TCJM"
    static constexpr uint32_t Version = 10;

    // Loads the static mesh and its source and decomposes them (DecomposeAndStore); empty when either is
    // missing.
    static ConvexDecompositionResult BakeAtRuntime(AssetHandle mesh, const ConvexDecompositionSettings& settings,
                                                   ConvexDecompositionProgress* progress = nullptr,
                                                   const std::atomic<bool>* cancel = nullptr);
    // The same for mesh data the caller holds.
    static ConvexDecompositionResult Decompose(const DecompositionMesh& mesh, AssetHandle handle,
                                               const ConvexDecompositionSettings& settings,
                                               ConvexDecompositionProgress* progress = nullptr,
                                               const std::atomic<bool>* cancel = nullptr);
    // The file of the exact key when it holds the hulls (unless ForceRebuild), else a decomposition, written
    // to the cache when it made hulls.
    static ConvexDecompositionResult DecomposeAndStore(const DecompositionMesh& mesh, AssetHandle handle,
                                                       const ConvexDecompositionSettings& settings,
                                                       ConvexDecompositionProgress* progress,
                                                       const std::atomic<bool>* cancel);
    // The newest file of the mesh whose settings match, whatever mesh content it was made from; empty
    // without one.
    static ConvexDecompositionResult TryLoadCached(AssetHandle mesh, const ConvexDecompositionSettings& settings);

    // The directory, made when missing; empty (warned once per path) when it cannot be made, or without an
    // active project.
    static std::filesystem::path GetCacheDirectory();
    static uint64_t ComputeKey(const DecompositionMesh& mesh, const ConvexDecompositionSettings& settings);
    static std::string FileName(AssetHandle mesh, uint64_t key);

    // Writes through "{name}.{pid}.partial", renamed when complete; a file that cannot be written is left
    // out without a message.
    static void WriteFile(const std::filesystem::path& path, uint64_t key, const ConvexDecompositionSettings& settings,
                          const ConvexDecompositionResult& result);
    // True with the hulls in result (FromCache, Key) when the file is ours, matches the settings and holds
    // hulls. A damaged file (a count past its end, a file ending early) is warned about and refused.
    static bool ReadFile(const std::filesystem::path& path, const ConvexDecompositionSettings& expected,
                         ConvexDecompositionResult& result);
};

} // namespace Tovin
