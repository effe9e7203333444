// The description files tvpack writes sample assets from (YAML lists): "tvpack tones"'s tones, "tvpack motion"'s
// motions and "tvpack images"'s images, each input read by all three without writing anything. No input may
// raise out of a reader, and every motion it accepts stays within the loaded-motion bound (its six float arrays
// at most 256 MiB), so no description makes tvpack write an unbounded file.
#include <cstdlib>
#include <string>
#include <vector>

#include "PackTools/ImageDescriptions.h"
#include "PackTools/MotionFiles.h"
#include "PackTools/ToneFiles.h"
#include "Support/FuzzTarget.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    const std::string text(AsText(input));
    std::vector<MotionFileEntry> motions;
    std::string error;
    if (!ReadMotionDescription(text, "input.yaml", motions, error)) {
        if (error.empty() || !motions.empty())
            std::abort();
    }
    for (const MotionFileEntry& motion : motions) {
        const uint64_t bytes = uint64_t(motion.Frames) * (13 * uint64_t(motion.Bodies) + 2 * uint64_t(motion.Joints)) * 4;
        if (motion.Frames < 1 || motion.Fps < 0 || motion.Joints < 0 || motion.Bodies < 0 || bytes > (256ull << 20) ||
            motion.File.empty() || motion.File.is_absolute() || *motion.File.begin() == "..")
            std::abort();
    }
    CheckToneDescription(text, "input.yaml", error);
    // The texels of small images, so the band and sky makers see what the reader lets through.
    if (const auto images = ReadImageDescriptions(text, "input.yaml", error))
        for (const ImageDescription& image : *images)
            if (uint64_t(image.Width) * image.Height <= 4096)
                image.Bands.empty() ? (void)SkyTexels(image) : (void)BandTexels(image);
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.AddFixture("SandboxProject/Assets/Motions/Motions.yaml");
    seeds.AddFixture("SandboxProject/Assets/Audio/Tones.yaml");
    seeds.AddFixture("SandboxProject/Assets/Images.yaml");
    seeds.Add("motions.yaml", "- {File: a/b.parquet, Frames: 3, Fps: 0, Joints: 0, Bodies: 1, Codec: uncompressed}\n"
                              "- {File: c.parquet, Frames: 1000, Fps: 30, Joints: 29, Bodies: 30, Codec: gzip}\n");
    seeds.Add("over.yaml", "- {File: big.parquet, Frames: 2147483647, Fps: 50, Joints: 2, Bodies: 3, Codec: zstd}\n");
}

} // namespace Tovin::Fuzzing
