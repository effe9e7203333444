#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Tovin::BuiltInResources {

// RGBA8 pixels, rows top to bottom.
struct Image {
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Pixels;
};

// The split-sum lookup of the image-based specular term: column = n.v, row = roughness (both
// (i + 0.5) / size, the first row smooth); red = the scale and green = the bias applied to F0,
// integrated over `samples` GGX importance samples. Blue 0, alpha 255.
Image MakeBrdfLut(uint32_t size = 256, uint32_t samples = 512);
// Magenta and black squares of `cell` pixels, magenta at the top left.
Image MakeErrorTexture(uint32_t size = 64, uint32_t cell = 8);

// Writes "Resources/Renderer/BRDF_LUT.png" and "Resources/Textures/ErrorTexture.png" under root; a file
// that already holds the same bytes is left alone. False with the reason in error when a file cannot
// be written.
bool Write(const std::filesystem::path& root, std::string& error);

} // namespace Tovin::BuiltInResources
