/*
 * Answers questions about a texel format (its name, size, kind, and depth, stencil and sRGB flags)
 * from one constant table. GetFormatInfo is the way in: it scans the table and returns a reference
 * to an entry, which lives as long as the program, so callers may keep it. Code that lays out rows
 * and copies texels takes its byte counts from here, so a wrong size in one row shifts the offsets
 * computed from it.
 */
#include "Tovin/RHI/Format.h"

#include <array>

namespace rhi {

namespace {

// Rows are filled by position, in the order of FormatInfo's fields, with the three flags last:
// depth, stencil, sRGB. A new format needs a row and a larger array size: too many rows do not
// compile, too few leave zeroed ones at the end.
constexpr std::array<FormatInfo, 31> kFormats{{
    {Format::UNKNOWN, "UNKNOWN", 0, FormatKind::Integer, false, false, false},
    {Format::R8_UINT, "R8_UINT", 1, FormatKind::Integer, false, false, false},
    {Format::R8_UNORM, "R8_UNORM", 1, FormatKind::Normalized, false, false, false},
    {Format::RG8_UNORM, "RG8_UNORM", 2, FormatKind::Normalized, false, false, false},
    {Format::R16_UINT, "R16_UINT", 2, FormatKind::Integer, false, false, false},
    {Format::R16_FLOAT, "R16_FLOAT", 2, FormatKind::Float, false, false, false},
    {Format::RGBA8_UINT, "RGBA8_UINT", 4, FormatKind::Integer, false, false, false},
    {Format::RGBA8_UNORM, "RGBA8_UNORM", 4, FormatKind::Normalized, false, false, false},
    {Format::RGBA8_SNORM, "RGBA8_SNORM", 4, FormatKind::Normalized, false, false, false},
    {Format::BGRA8_UNORM, "BGRA8_UNORM", 4, FormatKind::Normalized, false, false, false},
    {Format::SRGBA8_UNORM, "SRGBA8_UNORM", 4, FormatKind::Normalized, false, false, true},
    {Format::SBGRA8_UNORM, "SBGRA8_UNORM", 4, FormatKind::Normalized, false, false, true},
    {Format::R32_UINT, "R32_UINT", 4, FormatKind::Integer, false, false, false},
    {Format::R32_SINT, "R32_SINT", 4, FormatKind::Integer, false, false, false},
    {Format::R32_FLOAT, "R32_FLOAT", 4, FormatKind::Float, false, false, false},
    {Format::RG16_FLOAT, "RG16_FLOAT", 4, FormatKind::Float, false, false, false},
    {Format::RG32_UINT, "RG32_UINT", 8, FormatKind::Integer, false, false, false},
    {Format::RG32_SINT, "RG32_SINT", 8, FormatKind::Integer, false, false, false},
    {Format::RG32_FLOAT, "RG32_FLOAT", 8, FormatKind::Float, false, false, false},
    {Format::RGBA16_SNORM, "RGBA16_SNORM", 8, FormatKind::Normalized, false, false, false},
    {Format::RGBA16_FLOAT, "RGBA16_FLOAT", 8, FormatKind::Float, false, false, false},
    {Format::R11G11B10_FLOAT, "R11G11B10_FLOAT", 4, FormatKind::Float, false, false, false},
    {Format::RGB32_SINT, "RGB32_SINT", 12, FormatKind::Integer, false, false, false},
    {Format::RGB32_FLOAT, "RGB32_FLOAT", 12, FormatKind::Float, false, false, false},
    {Format::RGBA32_UINT, "RGBA32_UINT", 16, FormatKind::Integer, false, false, false},
    {Format::RGBA32_SINT, "RGBA32_SINT", 16, FormatKind::Integer, false, false, false},
    {Format::RGBA32_FLOAT, "RGBA32_FLOAT", 16, FormatKind::Float, false, false, false},
    {Format::D16, "D16", 2, FormatKind::DepthStencil, true, false, false},
    {Format::D24S8, "D24S8", 4, FormatKind::DepthStencil, true, true, false},
    {Format::D32, "D32", 4, FormatKind::DepthStencil, true, false, false},
    {Format::D32S8, "D32S8", 8, FormatKind::DepthStencil, true, true, false},
}};

} // namespace

const FormatInfo& GetFormatInfo(Format format)
{
    // The enum codes have gaps, so a code is not an index: R8_UNORM has code 3 but sits at index
    // 2.
    for (const FormatInfo& info : kFormats)
        if (info.format == format)
            return info;
    // Relies on UNKNOWN staying the first row.
    return kFormats[0];
}

} // namespace rhi
