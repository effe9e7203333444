// Image file bytes (PNG, JPEG, HDR and whatever else the decoder tells apart) decoded to texels, with the header
// checked before any texel is allocated.
#include <vector>

#include "Support/FuzzTarget.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Renderer/TextureImporter.h"

// The seeds are encoded here with a copy of the writer of our own, kept private to this program.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace Tovin::Fuzzing {

namespace {

void Append(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

} // namespace

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    ImageFormat format = ImageFormat::RGBA;
    uint32_t width = 0, height = 0;
    Buffer texels = TextureImporter::ToBufferFromMemory(Buffer(input.data(), input.size()), format, width, height, "input");
    texels.Release();
}

void WriteSeeds(SeedWriter& seeds)
{
    std::vector<uint8_t> rgba(8 * 4 * 4);
    std::vector<float> rgb(8 * 4 * 3);
    for (size_t i = 0; i < rgba.size(); i++)
        rgba[i] = uint8_t(i * 37);
    for (size_t i = 0; i < rgb.size(); i++)
        rgb[i] = float(i) / 16.0f;
    std::vector<uint8_t> png, jpeg, hdr;
    stbi_write_png_to_func(Append, &png, 8, 4, 4, rgba.data(), 32);
    stbi_write_jpg_to_func(Append, &jpeg, 8, 4, 4, rgba.data(), 90);
    stbi_write_hdr_to_func(Append, &hdr, 8, 4, 3, rgb.data());
    seeds.Add("small.png", png);
    seeds.Add("small.jpg", jpeg);
    seeds.Add("small.hdr", hdr);
}

} // namespace Tovin::Fuzzing
