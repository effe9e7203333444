/*
 * Answers questions about pixel formats from one constant table indexed by the format's numeric
 * value. Lookups go through a range check, so a value outside the enumeration gets a neutral
 * answer instead of reading past the table. The depth and sRGB tests compare enum values directly
 * and do not use the table.
 */
#include "Tovin/Renderer/ImageFormat.h"

#include <iterator>

namespace Tovin {

namespace {

// The two sizes differ only for RGB and SRGB, which have 3 bytes per pixel but a memory size of 0.
struct FormatInfo {
    const char* name;
    rhi::Format rhi;
    uint32_t bytesPerPixel;
    uint32_t memoryPerPixel;
    bool integer;
};

// Row n describes the ImageFormat with value n, so rows must stay in enum order; a row inserted in
// the middle would shift every format after it.
constexpr FormatInfo kFormats[] = {
    { "None", rhi::Format::UNKNOWN, 0, 0, false },
    { "RED8UN", rhi::Format::R8_UNORM, 1, 1, false },
    { "RED8UI", rhi::Format::R8_UINT, 1, 1, true },
    { "RED16UI", rhi::Format::R16_UINT, 2, 2, true },
    // Four bytes like every other 32-bit format.
    { "RED32UI", rhi::Format::R32_UINT, 4, 4, true },
    { "RED32F", rhi::Format::R32_FLOAT, 4, 4, false },
    { "RG8", rhi::Format::RG8_UNORM, 2, 2, false },
    { "RG16F", rhi::Format::RG16_FLOAT, 4, 4, false },
    { "RG32F", rhi::Format::RG32_FLOAT, 8, 8, false },
    { "RGB", rhi::Format::UNKNOWN, 3, 0, false },
    { "RGBA", rhi::Format::RGBA8_UNORM, 4, 4, false },
    { "RGBA16F", rhi::Format::RGBA16_FLOAT, 8, 8, false },
    { "RGBA32F", rhi::Format::RGBA32_FLOAT, 16, 16, false },
    { "B10R11G11UF", rhi::Format::R11G11B10_FLOAT, 4, 4, false },
    { "SRGB", rhi::Format::UNKNOWN, 3, 0, false },
    { "SRGBA", rhi::Format::SRGBA8_UNORM, 4, 4, false },
    { "DEPTH32FSTENCIL8UINT", rhi::Format::D32S8, 0, 0, true },
    { "DEPTH32F", rhi::Format::D32, 0, 0, false },
    { "DEPTH24STENCIL8", rhi::Format::D24S8, 0, 0, false },
};

// Value 18 yields the last row, 19 yields null.
const FormatInfo* Find(ImageFormat format)
{
    const uint32_t index = uint32_t(format);
    return index < std::size(kFormats) ? &kFormats[index] : nullptr;
}

} // namespace

const char* ImageFormatName(ImageFormat format)
{
    const FormatInfo* info = Find(format);
    return info ? info->name : "<Unknown>";
}

rhi::Format ImageFormatToRHI(ImageFormat format)
{
    const FormatInfo* info = Find(format);
    return info ? info->rhi : rhi::Format::UNKNOWN;
}

// 0 for None, for the depth formats and for unknown values, so check before dividing by it.
uint32_t GetImageFormatBPP(ImageFormat format)
{
    const FormatInfo* info = Find(format);
    return info ? info->bytesPerPixel : 0;
}

// Widened to 64 bits before multiplying: RGBA16F at 1920x1080 is 8 * 1920 * 1080 = 16588800 bytes.
uint64_t GetImageMemorySize(ImageFormat format, uint32_t width, uint32_t height)
{
    const FormatInfo* info = Find(format);
    return info ? uint64_t(info->memoryPerPixel) * width * height : 0;
}

// Also true for DEPTH32FSTENCIL8UINT.
bool IsIntegerFormat(ImageFormat format)
{
    const FormatInfo* info = Find(format);
    return info && info->integer;
}

// Relies on the depth formats being the contiguous values 16 to 18.
bool IsDepthFormat(ImageFormat format) { return uint32_t(format) >= 16 && uint32_t(format) <= 18; }
bool IsSRGBFormat(ImageFormat format) { return format == ImageFormat::SRGB || format == ImageFormat::SRGBA; }

} // namespace Tovin
