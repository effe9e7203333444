#pragma once

#include <cstdint>
#include <filesystem>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Renderer/ImageFormat.h"

namespace Tovin {

// Decodes image files to tightly packed four-channel rows, top row first: RGBA32F for HDR images, else
// RGBA, or SRGBA when `format` asks for sRGB (SRGB or SRGBA). On success format, width and height
// receive the result; an empty buffer means failure. The caller releases the buffer.
class TextureImporter {
public:
    static Buffer ToBufferFromFile(const std::filesystem::path& path, ImageFormat& format, uint32_t& width, uint32_t& height);
    // Sets `format` before decoding, so a damaged image still changes it.
    static Buffer ToBufferFromMemory(Buffer encoded, ImageFormat& format, uint32_t& width, uint32_t& height);
};

} // namespace Tovin
