#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace Tovin {

// Writes 8-bit RGBA rows (`rowPitch` bytes apart) as an opaque RGBA PNG, every alpha 255 whatever the rows
// hold (a presented frame is shown so). Made for frames written while the renderer draws: each row is filtered
// against its left neighbour and deflated at zlib's level 2, a band of rows at a time. The sample's 1920 x 1080
// frame takes 24 ms instead of the general writer's 200 (which tries five filters a row and deflates with a
// search of its own) and makes a smaller file; a noisy frame 37 ms instead of 120, a larger one. Any thread;
// false when the file cannot be written.
bool WriteFramePng(const std::filesystem::path& path, uint32_t width, uint32_t height, const void* rgba, size_t rowPitch);

} // namespace Tovin
