#pragma once

#include <cstdint>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Renderer/ImageFormat.h"

namespace Tovin {

class StreamReader;
class StreamWriter;
class Texture2D;
class TextureCube;

// The pack record of one image (little-endian, no padding): u32 width, u32 height, u16 format (the ImageFormat
// value), u8 mip count, one reserved byte, then a u64 byte count N and N texel bytes: level 0 with rows packed
// (a cube: its six faces, face after face, or N 0 for a cube whose texels are not carried).
struct ImageRecordHeader {
    uint32_t Width = 0;
    uint32_t Height = 0;
    ImageFormat Format = ImageFormat::RGBA;
    uint8_t MipCount = 1;
};

namespace TexturePack {

    constexpr uint64_t HeaderSize = 12;
    constexpr uint32_t MaxSide = 16384;
    constexpr uint32_t MaxCubeSide = 4096;

    // Writes one record; returns the bytes written.
    uint64_t WriteImageRecord(StreamWriter& stream, const ImageRecordHeader& header, const Buffer& texels);

    // Reads one record of a texture (cube false) or cube face set (cube true) of the asset, checking the header
    // before anything is allocated: both sides 1 .. 16384 (a cube's 4096), the format RGBA, SRGBA (not for a cube),
    // RGBA16F or RGBA32F, N = width x height x the format's texel size (a cube: 0 or six faces of that) and within the bytes
    // the stream has left. False after the error "Pack record of asset <handle> (<type>): <field> <value> <rule>"
    // (tag "AssetManager").
    bool ReadImageRecord(StreamReader& stream, bool cube, AssetHandle handle, ImageRecordHeader& header, Buffer& texels);

} // namespace TexturePack

// The texture's record with level 0 (read back from the GPU, or the host texels of a texture made without a
// device) and mip count 1; returns the bytes written.
uint64_t WriteTexture2DToPack(const Ref<Texture2D>& texture, StreamWriter& stream);
// A texture of the record's size and format with the default sampler settings; null after the error when the
// record is refused.
Ref<Texture2D> ReadTexture2DFromPack(StreamReader& stream, AssetHandle handle = 0);

// The cube's record with its mip level count: the six faces when it keeps its level 0 on the host, else N 0.
uint64_t WriteTextureCubeToPack(const Ref<TextureCube>& cube, StreamWriter& stream);
// A cube of the record's size and format, with the record's faces as level 0 when it carries them; null after the
// error when the record is refused.
Ref<TextureCube> ReadTextureCubeFromPack(StreamReader& stream, AssetHandle handle = 0);

} // namespace Tovin
