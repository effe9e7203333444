#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Renderer/ImageFormat.h"

namespace Tovin {

// Decodes image files to tightly packed four-channel rows, top row first: RGBA32F for HDR images, else
// RGBA, or SRGBA when `format` asks for sRGB (SRGB or SRGBA). On success format, width and height
// receive the result; an empty buffer means failure. The caller releases the buffer.
// The header is read first: a side over MaxSide or texels over MaxBytes are refused before any texel is
// allocated. Every failure is an error (tag "AssetManager") naming the file: "Texture '<file>': width 60000 is
// over the limit of 16384", or "Texture '<file>' could not be decoded: <the decoder's reason>".
class TextureImporter {
public:
    static constexpr uint32_t MaxSide = 16384;
    static constexpr uint64_t MaxBytes = uint64_t(256) << 20;

    static Buffer ToBufferFromFile(const std::filesystem::path& path, ImageFormat& format, uint32_t& width, uint32_t& height);
    // Sets `format` before decoding, so a damaged image still changes it. `name` stands for the file in the
    // errors.
    static Buffer ToBufferFromMemory(Buffer encoded, ImageFormat& format, uint32_t& width, uint32_t& height,
                                     const std::string& name = "(memory)");
};

} // namespace Tovin
