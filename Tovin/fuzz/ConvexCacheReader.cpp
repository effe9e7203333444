// A convex-decomposition cache file ("TCJM", ".mjcch"), read against the default settings.
#include <fstream>

#include "Support/FuzzTarget.h"
#include "Tovin/Physics/Mujoco/Decomposition/ConvexDecompositionCache.h"

namespace Tovin::Fuzzing {

namespace {

// The cache writer takes a path, so the seed goes through a scratch file and is read back as
// bytes. This way seeds follow the writer's own format.
std::vector<uint8_t> File(const ConvexDecompositionSettings& settings, const ConvexDecompositionResult& result)
{
    const std::filesystem::path path = ScratchDirectory() / "seed.mjcch";
    ConvexDecompositionCache::WriteFile(path, 0x1234, settings, result);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    const std::filesystem::path path = WriteScratchFile("input.mjcch", input);
    ConvexDecompositionResult result;
    // The result is dropped; only the reading matters. The settings are the defaults, which
    // "two.mjcch" was written with and "regions.mjcch" was not.
    ConvexDecompositionCache::ReadFile(path, ConvexDecompositionSettings(), result);
}

void WriteSeeds(SeedWriter& seeds)
{
    ConvexDecompositionResult result;
    // A tetrahedron: four points and twelve indices, three to a triangle, each index from 0 to 3.
    result.Hulls.push_back({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}});
    // A hull with no points and no indices, placed after a filled one.
    result.Hulls.push_back({});
    seeds.Add("two.mjcch", File(ConvexDecompositionSettings(), result));
    ConvexDecompositionSettings regions;
    regions.DetailRegions.push_back({{0, 0, 0}, {0.05f, 0.05f, 0.05f}, {0, 0, 0}, 2});
    seeds.Add("regions.mjcch", File(regions, result));
}

} // namespace Tovin::Fuzzing
