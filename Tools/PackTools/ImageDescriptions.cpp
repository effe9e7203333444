/*
 * Turns a YAML list into image files: entries with bands become PNGs, the others HDR skies.
 * WriteImageFiles has ReadImageDescriptions check the whole list before the first file is written,
 * so a bad entry means that no image is written. ReadImage enforces what the texel functions
 * assume, such as sides of at least 1 and no more bands than columns. BandTexels and SkyTexels
 * then build the complete pixel buffer in memory for the matching writer.
 */
#include "PackTools/ImageDescriptions.h"

#include <cmath>
#include <numbers>
#include <ostream>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "PackTools/DescriptionList.h"

#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Renderer/ImageFiles.h"

namespace Tovin {

namespace {

constexpr uint32_t MaxSide = 16384;
constexpr size_t MaxBands = 4096;

// A list of three numbers within the range, or nothing.
template <typename T>
std::optional<glm::vec<3, T>> Colour(const YAML::Node& node, double low, double high)
{
    // IsDefined comes first because yaml-cpp throws when the node of a missing key is asked for
    // its type; this way a missing field gets the caller's own message.
    if (!node.IsDefined() || !node.IsSequence() || node.size() != 3)
        return std::nullopt;
    glm::vec<3, T> colour;
    for (int c = 0; c < 3; c++) {
        if (!node[c].IsScalar())
            return std::nullopt;
        double value = 0.0;
        try {
            value = node[c].as<double>();
        } catch (const YAML::Exception&) {
            return std::nullopt;
        }
        // Written as a negated range test so that NaN, which YAML can spell as .nan, fails too.
        if (!(value >= low && value <= high))
            return std::nullopt;
        // The conversion to uint8_t drops the fraction, so 127.9 becomes 127.
        colour[c] = T(value);
    }
    return colour;
}

std::optional<uint32_t> Side(const YAML::Node& node)
{
    if (!node.IsDefined() || !node.IsScalar())
        return std::nullopt;
    try {
        // Read as a signed 64-bit number so that -1 or 70000 reaches the range test unchanged;
        // text such as 1.5 throws and ends as nothing.
        const int64_t value = node.as<int64_t>();
        if (value >= 1 && value <= int64_t(MaxSide))
            return uint32_t(value);
    } catch (const YAML::Exception&) {
    }
    return std::nullopt;
}

// The entry's image, or nothing with the error naming the first field that is missing or out of range.
std::optional<ImageDescription> ReadImage(const YAML::Node& entry, std::string& error)
{
    if (!entry.IsMap()) {
        error = "not a map";
        return std::nullopt;
    }
    ImageDescription image;
    std::string file;
    if (entry["File"].IsDefined() && entry["File"].IsScalar())
        file = entry["File"].Scalar();
    const std::filesystem::path path = std::filesystem::path(file).lexically_normal();
    // The path is normalised before the test, so "a/../../b.png" shows up as "../b.png" and is
    // refused. An absolute path would replace the output directory when joined to it. The test for
    // an empty name must stand before begin() is dereferenced.
    if (file.empty() || path.is_absolute() || *path.begin() == "..") {
        error = "\"File\" must be a path below the output directory";
        return std::nullopt;
    }
    image.File = path;
    const std::optional<uint32_t> width = Side(entry["Width"]);
    const std::optional<uint32_t> height = Side(entry["Height"]);
    if (!width || !height) {
        error = fmt::format("\"{}\" must be a whole number from 1 to {}", width ? "Height" : "Width", MaxSide);
        return std::nullopt;
    }
    image.Width = *width;
    image.Height = *height;
    if (const YAML::Node bands = entry["Bands"]) {
        // At most one band per column leaves each band at least one texel. An empty list is
        // refused, so an empty Bands later means a sky.
        if (!bands.IsSequence() || bands.size() == 0 || bands.size() > MaxBands || bands.size() > image.Width) {
            error = fmt::format("\"Bands\" must be a list of 1 to {} colours, at most one per texel column", MaxBands);
            return std::nullopt;
        }
        for (const YAML::Node& band : bands) {
            const auto colour = Colour<uint8_t>(band, 0.0, 255.0);
            if (!colour) {
                error = "\"Bands\" must hold [r, g, b] lists of numbers from 0 to 255";
                return std::nullopt;
            }
            image.Bands.push_back(*colour);
        }
        if (const YAML::Node seam = entry["Seam"]) {
            image.Seam = Colour<uint8_t>(seam, 0.0, 255.0);
            if (!image.Seam) {
                error = "\"Seam\" must be an [r, g, b] list of numbers from 0 to 255";
                return std::nullopt;
            }
        }
        return image;
    }
    for (const auto& [field, target] : {std::pair {"Zenith", &image.Zenith}, std::pair {"Horizon", &image.Horizon},
                                        std::pair {"Ground", &image.Ground}}) {
        const auto colour = Colour<float>(entry[field], 0.0, 65000.0);
        if (!colour) {
            error = fmt::format("\"{}\" must be an [r, g, b] list of numbers from 0 to 65000 (or the entry needs \"Bands\")", field);
            return std::nullopt;
        }
        *target = *colour;
    }
    return image;
}

} // namespace

std::optional<std::vector<ImageDescription>> ReadImageDescriptions(const std::string& text, const std::string& name,
                                                                   std::string& error)
{
    return ReadDescriptionList<ImageDescription>(text, name, "images", ReadImage, error);
}

std::vector<uint8_t> BandTexels(const ImageDescription& image)
{
    // The colour depends on the column alone, so one row is built and then copied Height times.
    std::vector<uint8_t> row(size_t(image.Width) * 4);
    const size_t bands = image.Bands.size();
    for (uint32_t x = 0; x < image.Width; x++) {
        // Needs at least one band, as bands - 1 would wrap at zero. With 12 columns and 3 bands, x
        // = 3 gives 9 / 12 = 0 and x = 4 gives 12 / 12 = 1.
        const size_t band = std::min(bands - 1, size_t(x) * bands / image.Width);
        glm::u8vec3 colour = image.Bands[band];
        if (image.Seam)
            for (size_t boundary = 1; boundary < bands; boundary++) {
                // The seam covers this column and the one before it: 12 columns and 3 bands put
                // the boundaries at 4 and 8, so x = 3, 4, 7 and 8 take the seam colour.
                const size_t at = boundary * image.Width / bands;
                if (x + 1 >= at && x <= at)
                    colour = *image.Seam;
            }
        row[size_t(x) * 4 + 0] = colour.r;
        row[size_t(x) * 4 + 1] = colour.g;
        row[size_t(x) * 4 + 2] = colour.b;
        row[size_t(x) * 4 + 3] = 255;
    }
    std::vector<uint8_t> texels;
    texels.reserve(row.size() * image.Height);
    for (uint32_t y = 0; y < image.Height; y++)
        texels.insert(texels.end(), row.begin(), row.end());
    return texels;
}

std::vector<float> SkyTexels(const ImageDescription& image)
{
    std::vector<float> texels;
    texels.reserve(size_t(image.Width) * image.Height * 3);
    for (uint32_t y = 0; y < image.Height; y++) {
        // Rows are sampled at their centres: with Height 4 they lie at 67.5, 22.5, -22.5 and -67.5
        // degrees. An odd Height puts its middle row at 0, which takes Ground. The test below also
        // keeps negative sines away from the root.
        const double elevation = std::numbers::pi * (0.5 - (double(y) + 0.5) / double(image.Height));
        const glm::vec3 colour = elevation > 0.0 ? glm::mix(image.Horizon, image.Zenith, float(std::sqrt(std::sin(elevation))))
                                                 : image.Ground;
        for (uint32_t x = 0; x < image.Width; x++)
            texels.insert(texels.end(), {colour.r, colour.g, colour.b});
    }
    return texels;
}

bool WriteImageFiles(const std::filesystem::path& description, const std::filesystem::path& directory, std::ostream& out,
                     std::string& error)
{
    const std::optional<std::string> text = ReadNonEmptyFile(description);
    if (!text) {
        error = fmt::format("'{}' cannot be read", description.string());
        return false;
    }
    const std::optional<std::vector<ImageDescription>> images = ReadImageDescriptions(*text, description.string(), error);
    if (!images)
        return false;
    for (const ImageDescription& image : *images) {
        const std::filesystem::path path = directory / image.File;
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        const bool bands = !image.Bands.empty();
        // The texel buffer is a temporary that lives until the end of this full expression, so its
        // pointer stays valid throughout the write.
        const bool written = bands ? ImageFiles::WritePng(path, image.Width, image.Height, BandTexels(image).data(), size_t(image.Width) * 4)
                                   : ImageFiles::WriteHdr(path, image.Width, image.Height, SkyTexels(image).data());
        if (!written) {
            error = fmt::format("'{}' could not be written", path.string());
            return false;
        }
        out << fmt::format("tvpack: wrote '{}' ({} x {} {})\n", path.string(), image.Width, image.Height,
                           bands ? "PNG" : "HDR sky");
    }
    return true;
}

} // namespace Tovin
