/*
 * Stores textures and cubes as image records in an asset pack and builds them again from such
 * records. Both kinds share one layout: WriteImageRecord lays down a fixed header and the counted
 * texels, and ReadImageRecord takes them back, passing the fields through CheckHeader before it
 * allocates. The four functions at the end only move data between texture objects and that layout.
 * A refused record is logged once, in Refuse, and reaches the caller as a null reference.
 */
#include "Tovin/Renderer/TexturePack.h"

#include <cstring>
#include <string>

#include <fmt/format.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

// A cube is a storage image, which cannot be sRGB.
bool IsPackedFormat(uint16_t format, bool cube)
{
    // The number comes straight from the record and may match no enumerator; comparing it with the
    // accepted formats rejects such values too.
    const auto value = ImageFormat(format);
    return value == ImageFormat::RGBA || (value == ImageFormat::SRGBA && !cube) || value == ImageFormat::RGBA16F ||
           value == ImageFormat::RGBA32F;
}

// Returns false in every case, so that a failed check can log and leave in one statement.
bool Refuse(AssetHandle handle, bool cube, const std::string& what)
{
    TV_CORE_ERROR_TAG("AssetManager", "Pack record of asset {} ({}): {}", uint64_t(handle), cube ? "EnvMap" : "Texture", what);
    return false;
}

// The header's fields, or the error of the first one that does not hold.
bool CheckHeader(AssetHandle handle, bool cube, uint32_t width, uint32_t height, uint16_t format, uint64_t count, uint64_t left)
{
    const uint32_t limit = cube ? TexturePack::MaxCubeSide : TexturePack::MaxSide;
    for (const auto& [field, value] : {std::pair {"width", width}, std::pair {"height", height}}) {
        if (value == 0)
            return Refuse(handle, cube, fmt::format("{} 0 is below the minimum of 1", field));
        if (value > limit)
            return Refuse(handle, cube, fmt::format("{} {} is over the limit of {}", field, value, limit));
    }
    if (!IsPackedFormat(format, cube))
        return Refuse(handle, cube, fmt::format("format {} is not RGBA, {}RGBA16F or RGBA32F", format, cube ? "" : "SRGBA, "));
    // Computed only after sides and format have passed, as the size depends on both. A 512 x 512
    // RGBA16F cube needs 512 x 512 x 8 = 2097152 bytes a face, 12582912 for all six.
    const uint64_t level = GetImageMemorySize(ImageFormat(format), width, height) * (cube ? 6 : 1);
    // A count of 0 is valid for a cube alone and means that its texels were not stored; a 2D
    // texture must carry its full level 0.
    if (count != level && !(cube && count == 0))
        return Refuse(handle, cube,
                      fmt::format("byte count {} differs from the {} of {}{} x {} {} texels", count, level, cube ? "6 x " : "",
                                  width, height, ImageFormatName(ImageFormat(format))));
    if (count > left)
        return Refuse(handle, cube, fmt::format("byte count {} passes the record's end ({} bytes left)", count, left));
    return true;
}

// The record's mip count is not passed on; everything but format and size keeps the defaults of
// TextureSpecification.
TextureSpecification SpecificationOf(const ImageRecordHeader& header)
{
    TextureSpecification specification;
    specification.Format = header.Format;
    specification.Width = header.Width;
    specification.Height = header.Height;
    return specification;
}

} // namespace

namespace TexturePack {

    uint64_t WriteImageRecord(StreamWriter& stream, const ImageRecordHeader& header, const Buffer& texels)
    {
        const uint64_t start = stream.GetStreamPosition();
        // Filled field by field at fixed offsets, so the record does not depend on how the
        // compiler lays out ImageRecordHeader. Zeroing first gives the reserved byte 11 a defined
        // value.
        uint8_t bytes[HeaderSize] = {};
        std::memcpy(bytes, &header.Width, 4);
        std::memcpy(bytes + 4, &header.Height, 4);
        const auto format = uint16_t(header.Format);
        std::memcpy(bytes + 8, &format, 2);
        bytes[10] = header.MipCount;
        stream.WriteData(reinterpret_cast<const char*>(bytes), HeaderSize);
        // A buffer without data is replaced by an empty one, so a leftover Size cannot announce
        // bytes that do not exist.
        stream.WriteBuffer(texels.Data ? texels : Buffer());
        return stream.GetStreamPosition() - start;
    }

    bool ReadImageRecord(StreamReader& stream, bool cube, AssetHandle handle, ImageRecordHeader& header, Buffer& texels)
    {
        uint8_t bytes[HeaderSize] = {};
        uint64_t count = 0;
        stream.ReadData(reinterpret_cast<char*>(bytes), HeaderSize);
        // The count is read apart from the texels so that CheckHeader can judge it before
        // ReadBuffer allocates that much.
        stream.ReadRaw(count);
        if (!stream.IsStreamGood())
            return Refuse(handle, cube, "the header passes the record's end");
        uint16_t format = 0;
        std::memcpy(&header.Width, bytes, 4);
        std::memcpy(&header.Height, bytes + 4, 4);
        std::memcpy(&format, bytes + 8, 2);
        header.MipCount = bytes[10];
        // On refusal the caller's header already has the new width, height and mip count but still
        // its old format, and texels is untouched.
        if (!CheckHeader(handle, cube, header.Width, header.Height, format, count, stream.GetStreamSize()))
            return false;
        header.Format = ImageFormat(format);
        // Frees whatever the caller's buffer held. With a count of 0 it stays empty, which is how
        // a cube without texels is reported.
        texels.Release();
        if (count == 0)
            return true;
        stream.ReadBuffer(texels, count);
        if (!texels.Data || !stream.IsStreamGood()) {
            // A partial read is freed here, so after false from this point the caller has nothing
            // to release.
            texels.Release();
            return Refuse(handle, cube, "the texels could not be read");
        }
        return true;
    }

} // namespace TexturePack

uint64_t WriteTexture2DToPack(const Ref<Texture2D>& texture, StreamWriter& stream)
{
    Buffer texels;
    texture->CopyToHostBuffer(texels);
    const uint64_t written =
        TexturePack::WriteImageRecord(stream, {texture->GetWidth(), texture->GetHeight(), texture->GetFormat(), 1}, texels);
    texels.Release();
    return written;
}

Ref<Texture2D> ReadTexture2DFromPack(StreamReader& stream, AssetHandle handle)
{
    ImageRecordHeader header;
    Buffer texels;
    if (!TexturePack::ReadImageRecord(stream, false, handle, header, texels))
        return nullptr;
    return Texture2D::Texture2DFromTexels(SpecificationOf(header), texels);
}

uint64_t WriteTextureCubeToPack(const Ref<TextureCube>& cube, StreamWriter& stream)
{
    const uint64_t faces = GetImageMemorySize(cube->GetFormat(), cube->GetWidth(), cube->GetHeight()) * 6;
    const Buffer& texels = cube->GetHostTexels();
    const ImageRecordHeader header {cube->GetWidth(), cube->GetHeight(), cube->GetFormat(), uint8_t(cube->GetMipLevelCount())};
    // Only a host buffer of exactly six level 0 faces is written: 6144 bytes for a 16 x 16 RGBA
    // cube. With any other size the record says 0 bytes.
    return TexturePack::WriteImageRecord(stream, header, texels.Size == faces ? texels : Buffer());
}

Ref<TextureCube> ReadTextureCubeFromPack(StreamReader& stream, AssetHandle handle)
{
    ImageRecordHeader header;
    Buffer texels;
    if (!TexturePack::ReadImageRecord(stream, true, handle, header, texels))
        return nullptr;
    Ref<TextureCube> cube = Ref<TextureCube>::Create(SpecificationOf(header), texels);
    // The texels are freed as soon as the cube is built, so TextureCube must not keep this
    // buffer's pointer.
    texels.Release();
    return cube;
}

} // namespace Tovin
