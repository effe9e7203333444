// The description files tvpack writes sample assets from (YAML lists): "tvpack motion"'s motions. No input
// may raise out of a reader, and every entry it accepts stays within the loaded-motion bound (its six float
// arrays at most 256 MiB), so no description makes tvpack write an unbounded file.
#include <cstdlib>
#include <string>
#include <vector>

#include "PackTools/MotionFiles.h"
#include "Support/FuzzTarget.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    std::vector<MotionFileEntry> motions;
    std::string error;
    if (!ReadMotionDescription(std::string(AsText(input)), "input.yaml", motions, error)) {
        if (error.empty() || !motions.empty())
            std::abort();
        return;
    }
    for (const MotionFileEntry& motion : motions) {
        const uint64_t bytes = uint64_t(motion.Frames) * (13 * uint64_t(motion.Bodies) + 2 * uint64_t(motion.Joints)) * 4;
        if (motion.Frames < 1 || motion.Fps < 0 || motion.Joints < 0 || motion.Bodies < 0 || bytes > (256ull << 20) ||
            motion.File.empty() || motion.File.is_absolute() || *motion.File.begin() == "..")
            std::abort();
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.AddFixture("SandboxProject/Assets/Motions/Motions.yaml");
    seeds.Add("motions.yaml", "- {File: a/b.parquet, Frames: 3, Fps: 0, Joints: 0, Bodies: 1, Codec: uncompressed}\n"
                              "- {File: c.parquet, Frames: 1000, Fps: 30, Joints: 29, Bodies: 30, Codec: gzip}\n");
    seeds.Add("over.yaml", "- {File: big.parquet, Frames: 2147483647, Fps: 50, Joints: 2, Bodies: 3, Codec: zstd}\n");
}

} // namespace Tovin::Fuzzing
