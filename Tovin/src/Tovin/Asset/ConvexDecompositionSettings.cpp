/*
 * Folds the decomposition settings into one 64-bit key. Each step depends on the one before, so
 * changing the order or the set of fields changes the keys.
 */
#include "Tovin/Asset/ConvexDecompositionSettings.h"

namespace Tovin {

namespace {

using namespace ConvexHash;
// Widened with its sign: -1 becomes 64 one bits.
uint64_t Signed(int32_t value) { return uint64_t(int64_t(value)); }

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
    // Only the chosen backend's own fields count: with Backend 0, a new VoxelResolution leaves the
    // hash as it was.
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
