// The YAML descriptions of "tvpack tones", "tvpack motion" and "tvpack images", read and checked without
// writing anything. The first byte picks the reader; the rest is the description.
#include <string>

#include "PackTools/ImageDescriptions.h"
#include "PackTools/MotionFiles.h"
#include "PackTools/ToneFiles.h"
#include "Support/FuzzTarget.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    if (input.empty())
        return;
    const std::string text(AsText(input.subspan(1)));
    std::string error;
    switch (input[0] % 3) {
    case 0: CheckToneDescription(text, "input", error); break;
    case 1: CheckMotionDescription(text, "input", error); break;
    default: {
        const auto images = ReadImageDescriptions(text, "input", error);
        // The texels of small images, so the band and sky makers see what the reader lets through.
        if (images)
            for (const ImageDescription& image : *images)
                if (uint64_t(image.Width) * image.Height <= 4096)
                    image.Bands.empty() ? (void)SkyTexels(image) : (void)BandTexels(image);
        break;
    }
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("tones.yaml", std::string(1, char(0)) + ReadFixture("SandboxProject/Assets/Audio/Tones.yaml"));
    seeds.Add("motions.yaml", std::string(1, char(1)) + ReadFixture("SandboxProject/Assets/Motions/Motions.yaml"));
    seeds.Add("images.yaml", std::string(1, char(2)) + ReadFixture("SandboxProject/Assets/Images.yaml"));
}

} // namespace Tovin::Fuzzing
