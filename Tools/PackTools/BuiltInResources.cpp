/*
 * Computes two images in memory, a lookup table for image-based specular light and a checkerboard,
 * and stores them as PNG files below a root directory. Write passes each image from its Make
 * function to WriteImage, which replaces the target when the bytes differ, and stops at the first
 * failure. MakeBrdfLut calls Integrate once per texel, and Integrate averages GGX samples placed
 * by Hammersley and weighted by GeometrySmith. No state is kept between calls.
 */
#include "PackTools/BuiltInResources.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <system_error>

#include "Tovin/Renderer/ImageFiles.h"

namespace Tovin::BuiltInResources {

namespace {

// The Hammersley point i of n.
void Hammersley(uint32_t i, uint32_t n, double& u, double& v)
{
    // These swaps reverse the 32 bits: halves first, then single bits, pairs, nibbles and bytes.
    // The factor for v is 2^-32, so i = 1 becomes 0x80000000 and v = 0.5, i = 3 gives 0.75, and v
    // stays below 1.
    uint32_t bits = i;
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    u = double(i) / double(n);
    v = double(bits) * 2.3283064365386963e-10;
}

// Smith's geometry term with the image-based k = a^2 / 2.
double GeometrySmith(double nDotV, double nDotL, double roughness)
{
    const double k = roughness * roughness / 2.0;
    return (nDotV / (nDotV * (1.0 - k) + k)) * (nDotL / (nDotL * (1.0 - k) + k));
}

// (scale, bias) for one n.v and roughness; the normal is +z and the view lies in the xz plane.
void Integrate(double nDotV, double roughness, uint32_t samples, double& scale, double& bias)
{
    const double vx = std::sqrt(1.0 - nDotV * nDotV), vz = nDotV;
    const double a = roughness * roughness;
    scale = bias = 0.0;
    for (uint32_t i = 0; i < samples; i++) {
        double u, v;
        Hammersley(i, samples, u, v);
        const double phi = 2.0 * std::numbers::pi * u;
        // Inverts the GGX distribution: v = 0 gives the normal itself, and as v is below 1 the
        // cosine stays above 0, so nDotH can be a divisor later.
        const double cosTheta = std::sqrt((1.0 - v) / (1.0 + (a * a - 1.0) * v));
        const double sinTheta = std::sqrt(1.0 - cosTheta * cosTheta);
        // The half vector's y part never meets the view, which has none.
        const double hx = sinTheta * std::cos(phi), hz = cosTheta;
        const double vDotH = vx * hx + vz * hz;
        const double lz = 2.0 * vDotH * hz - vz;
        const double nDotL = std::max(lz, 0.0);
        const double nDotH = std::max(hz, 0.0);
        // A light direction below the surface adds nothing, yet it still counts in the division by
        // samples at the end.
        if (nDotL <= 0.0)
            continue;
        const double g = GeometrySmith(nDotV, nDotL, roughness);
        // The sample density cancels the distribution term, which leaves G * v.h / (n.h * n.v).
        const double visibility = g * std::max(vDotH, 0.0) / (nDotH * nDotV);
        const double fresnel = std::pow(1.0 - std::max(vDotH, 0.0), 5.0);
        // Splits Schlick's F0 + (1 - F0) * fresnel into a factor of F0 and a remainder, so the
        // table needs no F0.
        scale += (1.0 - fresnel) * visibility;
        bias += fresnel * visibility;
    }
    scale /= samples;
    bias /= samples;
}

uint8_t ToByte(double value) { return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

bool WriteImage(const std::filesystem::path& path, const Image& image, std::string& error)
{
    std::error_code code;
    std::filesystem::create_directories(path.parent_path(), code);
    // The new image is written beside the target first, so a failed write leaves the old file as
    // it was.
    const std::filesystem::path fresh = path.string() + ".new";
    if (!ImageFiles::WritePng(fresh, image.Width, image.Height, image.Pixels.data(), size_t(image.Width) * 4)) {
        error = "cannot write '" + fresh.string() + "'";
        return false;
    }
    // An unchanged file keeps its time, so nothing that depends on it is rebuilt.
    if (std::filesystem::exists(path, code) && ReadFile(path) == ReadFile(fresh)) {
        std::filesystem::remove(fresh, code);
        return true;
    }
    std::filesystem::rename(fresh, path, code);
    if (code) {
        error = "cannot replace '" + path.string() + "': " + code.message();
        return false;
    }
    return true;
}

} // namespace

Image MakeBrdfLut(uint32_t size, uint32_t samples)
{
    Image image { size, size, std::vector<uint8_t>(size_t(size) * size * 4) };
    for (uint32_t row = 0; row < size; row++) {
        const double roughness = (row + 0.5) / size;
        for (uint32_t column = 0; column < size; column++) {
            double scale, bias;
            // Texel centres keep n.v off 0, which Integrate divides by: column 0 of 256 gives 0.5
            // / 256, about 0.002.
            Integrate((column + 0.5) / size, roughness, samples, scale, bias);
            uint8_t* pixel = &image.Pixels[(size_t(row) * size + column) * 4];
            pixel[0] = ToByte(scale);
            pixel[1] = ToByte(bias);
            pixel[2] = 0;
            pixel[3] = 255;
        }
    }
    return image;
}

Image MakeErrorTexture(uint32_t size, uint32_t cell)
{
    Image image { size, size, std::vector<uint8_t>(size_t(size) * size * 4) };
    for (uint32_t y = 0; y < size; y++)
        for (uint32_t x = 0; x < size; x++) {
            // With cell = 8, pixel (8, 0) has the sum 1 and is black, while (8, 8) has 2 and is
            // magenta. cell must not be 0.
            const bool magenta = ((x / cell) + (y / cell)) % 2 == 0;
            uint8_t* pixel = &image.Pixels[(size_t(y) * size + x) * 4];
            pixel[0] = magenta ? 255 : 0;
            pixel[1] = 0;
            pixel[2] = magenta ? 255 : 0;
            pixel[3] = 255;
        }
    return image;
}

bool Write(const std::filesystem::path& root, std::string& error)
{
    return WriteImage(root / "Resources" / "Renderer" / "BRDF_LUT.png", MakeBrdfLut(), error) &&
           WriteImage(root / "Resources" / "Textures" / "ErrorTexture.png", MakeErrorTexture(), error);
}

} // namespace Tovin::BuiltInResources
