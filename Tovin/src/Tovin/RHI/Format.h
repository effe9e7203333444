#pragma once

#include <cstdint>

namespace rhi {

// Stored codes: UNKNOWN 0 and SRGBA8_UNORM 23 are written into material and texture records.
enum class Format : uint8_t {
    UNKNOWN = 0,
    R8_UINT = 1,
    R8_UNORM = 3,
    RG8_UNORM = 7,
    R16_UINT = 9,
    R16_FLOAT = 13,
    RGBA8_UINT = 17,
    RGBA8_UNORM = 19,
    RGBA8_SNORM = 20,
    BGRA8_UNORM = 21,
    SRGBA8_UNORM = 23,
    SBGRA8_UNORM = 24,
    R32_UINT = 30,
    R32_SINT = 31,
    R32_FLOAT = 32,
    RG16_FLOAT = 36,
    RG32_UINT = 40,
    RG32_SINT = 41,
    RG32_FLOAT = 42,
    RGBA16_SNORM = 47,
    RGBA16_FLOAT = 48,
    R11G11B10_FLOAT = 52,
    RGB32_SINT = 55,
    RGB32_FLOAT = 56,
    RGBA32_UINT = 58,
    RGBA32_SINT = 59,
    RGBA32_FLOAT = 60,
    D16 = 61,
    D24S8 = 62,
    D32 = 64,
    D32S8 = 65,
};

enum class FormatKind : uint8_t { Integer, Normalized, Float, DepthStencil };

struct FormatInfo {
    Format format;
    const char* name;
    uint8_t bytesPerBlock;
    FormatKind kind;
    bool hasDepth;
    bool hasStencil;
    bool isSRGB;
};

// The table entry of a format; UNKNOWN's entry (0 bytes) for a value outside the table.
const FormatInfo& GetFormatInfo(Format format);

} // namespace rhi
