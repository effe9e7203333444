#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/ConvexDecompositionSettings.h"
#include "Tovin/Physics/Mujoco/Decomposition/DecompositionTypes.h"

namespace Tovin {

class MeshSource;
class StaticMesh;

struct DecompositionBounds {
    glm::vec3 Min = {0.0f, 0.0f, 0.0f};
    glm::vec3 Max = {0.0f, 0.0f, 0.0f};
    double Volume = 0.0; // of the box, each extent at least 0
};

// Splits a mesh collider's mesh into convex hulls: on the whole mesh, on a grid of cells or on detail
// regions with their own resolution, through one of two backends. Backend 0 is the threshold-driven
// surface decomposition (CoACD seam over HACD), any other value the volumetric one (own layer).
class ConvexDecomposition {
public:
    // One backend call on one (sub-)mesh, pass of passCount.
    using BackendFn = std::function<std::vector<ConvexHullData>(const DecompositionMesh& mesh,
                                                                const ConvexDecompositionSettings& settings,
                                                                ConvexDecompositionProgress* progress,
                                                                const std::atomic<bool>* cancel, int32_t pass,
                                                                int32_t passCount)>;

    static std::vector<ConvexHullData> Run(const DecompositionMesh& mesh, const ConvexDecompositionSettings& settings,
                                           ConvexDecompositionProgress* progress, const std::atomic<bool>* cancel);
    static std::vector<ConvexHullData> RunSubdivided(const DecompositionMesh& mesh,
                                                     const ConvexDecompositionSettings& settings,
                                                     ConvexDecompositionProgress* progress,
                                                     const std::atomic<bool>* cancel);

    static std::vector<ConvexHullData> RunCoACD(const DecompositionMesh& mesh, const ConvexDecompositionSettings& settings,
                                                ConvexDecompositionProgress* progress, const std::atomic<bool>* cancel,
                                                int32_t pass, int32_t passCount);
    static std::vector<ConvexHullData> RunVHACD(const DecompositionMesh& mesh, const ConvexDecompositionSettings& settings,
                                                ConvexDecompositionProgress* progress, const std::atomic<bool>* cancel,
                                                int32_t pass, int32_t passCount);

    // Only the vertices the triangles use, in first-use order; triangles with an invalid index dropped.
    static DecompositionMesh CompactMesh(const DecompositionMesh& mesh);
    // The static mesh's selected submeshes (all when it selects none), each in model space.
    static DecompositionMesh BuildDecompositionMesh(const StaticMesh& mesh, const MeshSource& source);
    static DecompositionBounds ComputeBounds(const DecompositionMesh& mesh);
    // Moves every vertex distance away from the hull's centroid.
    static void PadHull(ConvexHullData& hull, float distance);

    // What the last backend call on this thread handed its kit, as tests check it.
    struct KitInput {
        uint32_t MaxConvexHulls = 0; // the volumetric kit's
        uint32_t Resolution = 0;
        uint32_t MaxRecursionDepth = 0;
        bool ShrinkWrap = false;
        std::vector<glm::vec3> Points;
        int32_t MaxVerticesPerHull = 0; // the threshold kit's
        double Threshold = 0.0;
        size_t Triangles = 0;
    };
    static const KitInput& LastKitInput();

    // Tests replace the backends (null: the real ones).
    static void SetBackendForTesting(BackendFn backend);
};

} // namespace Tovin
