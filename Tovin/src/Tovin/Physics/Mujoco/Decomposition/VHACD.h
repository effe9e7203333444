#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace Tovin::VHACD {

// The engine's own volumetric decomposition: the mesh is voxelised (surface, then a flood fill from
// outside; what the fill does not reach is solid), each part is split on the axis-aligned voxel plane that
// minimises the two parts' hull volumes until its hull exceeds its voxels by at most the allowed share of
// the mesh volume, and the parts are merged back down to the hull limit.

// Progress from inside Compute, on the calling thread or one of the plane search's workers.
class IUserCallback {
public:
    virtual ~IUserCallback() = default;
    // Percentages 0..100; the names are the stage's and the operation's, in capitals with underscores.
    virtual void Update(double overallPercent, double stagePercent, const char* stage, const char* operation) = 0;
    virtual void NotifyVHACDComplete() {}
};

enum class FillMode : uint8_t { FloodFill, SurfaceOnly };

struct Parameters {
    IUserCallback* Callback = nullptr;
    void* Logger = nullptr;     // not used
    void* TaskRunner = nullptr; // not used: the plane search starts its own threads
    uint32_t MaxConvexHulls = 64;
    uint32_t Resolution = 400000; // voxels of the mesh's box, about
    double MinimumVolumePercentErrorAllowed = 1.0;
    uint32_t MaxRecursionDepth = 10;
    bool ShrinkWrap = true; // hull vertices moved onto the nearest surface point
    FillMode Fill = FillMode::FloodFill;
    uint32_t MaxNumVerticesPerCH = 64;
    bool AsyncACD = true; // the plane search on up to four threads
    uint32_t MinEdgeLength = 2; // voxels; a part thinner than this on every axis is not split
    bool FindBestPlane = false; // not used
    // When set, receives every point set the run hulls, in order (the benchmark's baseline repeats them).
    std::vector<std::vector<glm::dvec3>>* HulledPointSets = nullptr;
};

struct ConvexHull {
    std::vector<glm::dvec3> Points;
    std::vector<std::array<uint32_t, 3>> Triangles; // outward
    double Volume = 0.0;
};

class IVHACD {
public:
    virtual ~IVHACD() = default;
    // False when the input holds no volume, or when cancelled.
    virtual bool Compute(const float* points, uint32_t pointCount, const uint32_t* triangles, uint32_t triangleCount,
                         const Parameters& parameters) = 0;
    virtual uint32_t GetNConvexHulls() const = 0;
    virtual bool GetConvexHull(uint32_t index, ConvexHull& hull) const = 0;
    virtual void Clean() = 0;
    virtual void Release() = 0; // deletes the instance
    // Any thread: Compute stops at its next split.
    virtual void Cancel() = 0;
};

IVHACD* CreateVHACD();

// The convex hull of the points with outward triangles and its volume; false when they span no volume.
bool HullOf(const std::vector<glm::dvec3>& points, ConvexHull& hull);
// Only the volume (0 when the points span none).
double HullVolume(const std::vector<glm::dvec3>& points);

} // namespace Tovin::VHACD
