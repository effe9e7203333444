#include "Tovin/Asset/ConvexDecompositionSettings.h"

#include <bit>

namespace Tovin {

namespace {

// Whole values mixed the way FNV-1a mixes bytes.
constexpr uint64_t Offset = 0xCBF29CE484222325ull;
constexpr uint64_t Prime = 0x100000001B3ull;

uint64_t Step(uint64_t hash, uint64_t value) { return (hash ^ value) * Prime; }
uint64_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
uint64_t Signed(int32_t value) { return uint64_t(int64_t(value)); }
uint64_t Vector(const glm::vec3& v) { return Step(Step(Step(Offset, Bits(v.x)), Bits(v.y)), Bits(v.z)); }

} // namespace

uint64_t ConvexDecompositionSettings::Hash() const
{
    uint64_t h = Offset;
    h = Step(h, Backend);
    h = Step(h, Signed(MaxHulls));
    h = Step(h, Signed(MaxVerticesPerHull));
    h = Step(h, Bits(Padding));
    h = Step(h, Bits(MinOccupancy));
    h = Step(h, AutoSubdivisions);
    h = Step(h, uint64_t(DetailRegions.size()));
    for (const ConvexDetailRegion& region : DetailRegions) {
        h = Step(h, Vector(region.Center));
        h = Step(h, Vector(region.HalfExtents));
        h = Step(h, Vector(region.Rotation));
        h = Step(h, region.ResolutionMultiplier);
    }
    if (Backend != 0) {
        h = Step(h, VoxelResolution);
        h = Step(h, VHACDMaxVerticesPerHull);
        h = Step(h, Bits(VolumeErrorPct));
        h = Step(h, MaxRecursionDepth);
    } else {
        h = Step(h, Bits(Threshold));
    }
    return h;
}

} // namespace Tovin
