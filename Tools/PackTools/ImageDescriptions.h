#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace Tovin {

// One image of "tvpack images": bands make an 8-bit PNG, a sky an equirectangular Radiance HDR file.
struct ImageDescription {
    std::filesystem::path File; // below the output directory
    uint32_t Width = 0;
    uint32_t Height = 0;
    // Bands: vertical bands of these colours, left to right, of equal width (the last takes the rest), with the
    // seam colour drawn 2 texels wide over each boundary when there is one.
    std::vector<glm::u8vec3> Bands;
    std::optional<glm::u8vec3> Seam;
    // Sky (when there are no bands): linear RGB. Row r (top first) has the elevation e = 90 - 180 (r + 0.5) /
    // Height degrees; above the horizon it is mix(Horizon, Zenith, sqrt(sin e)), at and below it Ground.
    glm::vec3 Zenith {0.0f};
    glm::vec3 Horizon {0.0f};
    glm::vec3 Ground {0.0f};
};

// The images a YAML list describes (`name` stands for the file in errors). Each entry: File, Width and Height
// (1..16384), then either Bands (a list of [r, g, b], 0..255) with an optional Seam ([r, g, b]), or Zenith,
// Horizon and Ground ([r, g, b], linear, 0..65000). Nothing, with "'<name>' entry <n>: <field> ..." in error,
// for the first entry that does not hold.
std::optional<std::vector<ImageDescription>> ReadImageDescriptions(const std::string& text, const std::string& name,
                                                                   std::string& error);

// The RGBA texels of a band image, or the RGB floats of a sky, rows packed, top row first.
std::vector<uint8_t> BandTexels(const ImageDescription& image);
std::vector<float> SkyTexels(const ImageDescription& image);

// "tvpack images <description.yaml> <dir>": writes the images the file describes into dir. False with the error
// when the description is unusable or a file cannot be written; the files written before it stay.
bool WriteImageFiles(const std::filesystem::path& description, const std::filesystem::path& directory, std::ostream& out,
                     std::string& error);

} // namespace Tovin
