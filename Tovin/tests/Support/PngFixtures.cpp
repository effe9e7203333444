/*
 * Decodes a PNG into packed 32-bit pixels with a file-local copy of stb_image.
 */
#include "Support/PngFixtures.h"

#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace Tovin::Testing {

std::vector<uint32_t> ReadPngPixels(const std::filesystem::path& path, int& width, int& height)
{
    int channels = 0;
    width = height = 0;
    // Asking for 4 channels yields RGBA bytes even for a grey or RGB file, so one pixel fills one
    // uint32_t.
    stbi_uc* pixels = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
    if (!pixels)
        return {};
    std::vector<uint32_t> result(size_t(width) * height);
    std::memcpy(result.data(), pixels, result.size() * 4);
    stbi_image_free(pixels);
    return result;
}

} // namespace Tovin::Testing
