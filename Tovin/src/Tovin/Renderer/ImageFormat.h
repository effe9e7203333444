#pragma once

#include <cstdint>

#include "Tovin/RHI/Format.h"

namespace Tovin {

// Pixel formats of images and textures; the values are stored in asset files.
enum class ImageFormat : uint32_t {
    None = 0,
    RED8UN = 1,
    RED8UI = 2,
    RED16UI = 3,
    RED32UI = 4,
    RED32F = 5,
    RG8 = 6,
    RG16F = 7,
    RG32F = 8,
    RGB = 9,
    RGBA = 10,
    RGBA16F = 11,
    RGBA32F = 12,
    B10R11G11UF = 13,
    SRGB = 14,
    SRGBA = 15,
    DEPTH32FSTENCIL8UINT = 16,
    DEPTH32F = 17,
    DEPTH24STENCIL8 = 18,
};

// "<Unknown>" for a value outside the enumeration.
const char* ImageFormatName(ImageFormat format);
// UNKNOWN for RGB and SRGB, which no GPU texture has.
rhi::Format ImageFormatToRHI(ImageFormat format);
uint32_t GetImageFormatBPP(ImageFormat format);
// Bytes of a CPU pixel buffer of that size.
uint64_t GetImageMemorySize(ImageFormat format, uint32_t width, uint32_t height);
bool IsIntegerFormat(ImageFormat format);
bool IsDepthFormat(ImageFormat format);
bool IsSRGBFormat(ImageFormat format);

} // namespace Tovin
