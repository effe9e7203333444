#pragma once

#include <cstdint>
#include <filesystem>

namespace Tovin::ImageFiles {

// Writes 8-bit RGBA rows (`rowPitch` bytes apart) as a PNG file; false when the file cannot be written.
bool WritePng(const std::filesystem::path& path, uint32_t width, uint32_t height, const void* rgba, size_t rowPitch);
// Writes linear RGB float rows (three floats a texel, rows packed, top row first) as a Radiance HDR file; false
// when the file cannot be written.
bool WriteHdr(const std::filesystem::path& path, uint32_t width, uint32_t height, const float* rgb);

} // namespace Tovin::ImageFiles
