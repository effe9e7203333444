#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace Tovin::Testing {

// Every pixel of a PNG file as 0xAABBGGRR, row by row; empty (and 0 x 0) when it cannot be read.
std::vector<uint32_t> ReadPngPixels(const std::filesystem::path& path, int& width, int& height);

} // namespace Tovin::Testing
