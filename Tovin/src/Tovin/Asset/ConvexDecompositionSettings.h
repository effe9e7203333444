#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace Tovin {

// The mixing of the decomposition cache's keys: whole values mixed the way FNV-1a mixes bytes.
namespace ConvexHash {
constexpr uint64_t Offset = 0xCBF29CE484222325ull;
constexpr uint64_t Prime = 0x100000001B3ull;
inline uint64_t Step(uint64_t hash, uint64_t value) { return (hash ^ value) * Prime; }
inline uint64_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
// A vector mixed on its own, from the offset.
inline uint64_t Vector(const glm::vec3& v) { return Step(Step(Step(Offset, Bits(v.x)), Bits(v.y)), Bits(v.z)); }
} // namespace ConvexHash

// A box of a mesh (mesh coordinates; Rotation is Euler angles x, y, z in radians) decomposed at its own
// resolution: the voxel resolution times the multiplier, or the concavity threshold divided by it.
struct ConvexDetailRegion {
    glm::vec3 Center;
    glm::vec3 HalfExtents;
    glm::vec3 Rotation;
    uint32_t ResolutionMultiplier;
};
static_assert(sizeof(ConvexDetailRegion) == 40, "a detail region is read and written as 40 bytes");

// What a convex-decomposition backend is asked to make of one mesh collider: the component's own
// values with the scene's MuJoCo limits and defaults applied (Scene::MakeConvexDecompositionSettings).
// Backend 0 is the threshold-driven backend, any other value the volumetric one.
struct ConvexDecompositionSettings {
    uint8_t Backend = 1;
    int32_t MaxHulls = -1;
    int32_t MaxVerticesPerHull = 256;
    float Padding = 0.001f;
    float MinOccupancy = 0.0001f;
    uint32_t AutoSubdivisions = 1;
    bool UseCache = true;
    bool ForceRebuild = false;
    std::vector<ConvexDetailRegion> DetailRegions;
    float Threshold = 0.05f;
    uint32_t VoxelResolution = 400000;
    uint32_t VHACDMaxVerticesPerHull = 128;
    float VolumeErrorPct = 1.0f;
    uint32_t MaxRecursionDepth = 10;
    bool VHACDInternalThreading = true;
    bool ConcurrentBaking = false;

    // The settings' share of a decomposition's cache key: the fields the chosen backend reads, mixed in
    // a fixed order.
    uint64_t Hash() const;
};

} // namespace Tovin
