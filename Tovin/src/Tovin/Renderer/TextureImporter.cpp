#include "Tovin/Renderer/TextureImporter.h"

#include <cstring>
#include <new>

#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Log.h"

// The decoder stays private to the engine: programs that link it may carry their own copy. Its own limit on a
// side backs up the check of the header below.
// It allocates byte arrays as `Buffer` does, so a decoded image becomes its buffer without a copy, and what a
// decode costs is seen wherever allocations are counted.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_MAX_DIMENSIONS 16384
#define STBI_MALLOC(size) Tovin::DecoderAllocate(size_t(size))
#define STBI_FREE(memory) Tovin::DecoderFree(memory)
#define STBI_REALLOC_SIZED(memory, oldSize, newSize) Tovin::DecoderReallocate(memory, size_t(oldSize), size_t(newSize))

namespace Tovin {
namespace {
void* DecoderAllocate(size_t size) { return new (std::nothrow) uint8_t[size ? size : 1]; }
void DecoderFree(void* memory) { delete[] static_cast<uint8_t*>(memory); }

void* DecoderReallocate(void* memory, size_t oldSize, size_t newSize)
{
    void* grown = DecoderAllocate(newSize);
    if (!grown)
        return nullptr; // the decoder frees the old block itself
    if (memory) {
        std::memcpy(grown, memory, oldSize < newSize ? oldSize : newSize);
        DecoderFree(memory);
    }
    return grown;
}
} // namespace
} // namespace Tovin

#include <stb/stb_image.h>

namespace Tovin {

namespace {

Buffer Take(void* pixels, int width, int height, uint64_t bytesPerPixel, uint32_t& outWidth, uint32_t& outHeight)
{
    if (!pixels)
        return {};
    // The decoder's block is a byte array of exactly the image, which the buffer takes over.
    Buffer result(pixels, uint64_t(width) * uint64_t(height) * bytesPerPixel);
    outWidth = uint32_t(width);
    outHeight = uint32_t(height);
    return result;
}

ImageFormat Plain(ImageFormat requested) { return IsSRGBFormat(requested) ? ImageFormat::SRGBA : ImageFormat::RGBA; }

uint32_t BigEndian32(const uint8_t* bytes) { return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]; }

// The decoder refuses a header over its own limit without telling the size; a PNG's header says it plainly.
bool PngHeaderSize(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 24 || std::memcmp(bytes, signature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    width = BigEndian32(bytes + 16);
    height = BigEndian32(bytes + 20);
    return true;
}

// Whether a header of that size may be decoded; the error names the file and the first side or the size that
// is too large.
bool Fits(const std::string& name, uint64_t width, uint64_t height, uint64_t bytesPerTexel)
{
    if (width > TextureImporter::MaxSide || height > TextureImporter::MaxSide) {
        const bool wide = width > TextureImporter::MaxSide;
        TV_CORE_ERROR_TAG("AssetManager", "Texture '{}': {} {} is over the limit of {}", name, wide ? "width" : "height",
                          wide ? width : height, TextureImporter::MaxSide);
        return false;
    }
    if (width * height * bytesPerTexel > TextureImporter::MaxBytes) {
        TV_CORE_ERROR_TAG("AssetManager", "Texture '{}': {} x {} texels of {} bytes are over the limit of {} MiB", name, width,
                          height, bytesPerTexel, TextureImporter::MaxBytes >> 20);
        return false;
    }
    return true;
}

void ReportUndecodable(const std::string& name)
{
    const char* reason = stbi_failure_reason();
    TV_CORE_ERROR_TAG("AssetManager", "Texture '{}' could not be decoded: {}", name, reason ? reason : "unknown error");
}

// The header's check before any texel is allocated; false after the error.
bool CheckHeader(const std::string& name, bool header, int w, int h, bool hdr, const uint8_t* start, size_t startSize)
{
    if (header)
        return Fits(name, uint64_t(w), uint64_t(h), hdr ? 16 : 4);
    uint32_t pngWidth = 0, pngHeight = 0;
    if (PngHeaderSize(start, startSize, pngWidth, pngHeight) && !Fits(name, pngWidth, pngHeight, 4))
        return false;
    ReportUndecodable(name);
    return false;
}

} // namespace

Buffer TextureImporter::ToBufferFromFile(const std::filesystem::path& path, ImageFormat& format, uint32_t& width, uint32_t& height)
{
    FileSystem::WaitForFileUnlock(path, 100);
    const std::string file = path.string();
    FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream) {
        TV_CORE_ERROR_TAG("AssetManager", "Texture '{}' could not be decoded: the file cannot be opened", file);
        return {};
    }
    uint8_t start[24] = {};
    const size_t startSize = std::fread(start, 1, sizeof(start), stream);
    std::fseek(stream, 0, SEEK_SET);
    int w = 0, h = 0, channels = 0;
    const bool hdr = stbi_is_hdr_from_file(stream);
    const bool header = stbi_info_from_file(stream, &w, &h, &channels);
    if (!CheckHeader(file, header, w, h, hdr, start, startSize)) {
        std::fclose(stream);
        return {};
    }
    Buffer result;
    if (hdr) {
        result = Take(stbi_loadf_from_file(stream, &w, &h, &channels, 4), w, h, 16, width, height);
        if (result.Data)
            format = ImageFormat::RGBA32F;
    } else {
        result = Take(stbi_load_from_file(stream, &w, &h, &channels, 4), w, h, 4, width, height);
        if (result.Data)
            format = Plain(format);
    }
    std::fclose(stream);
    if (!result.Data)
        ReportUndecodable(file);
    return result;
}

Buffer TextureImporter::ToBufferFromMemory(Buffer encoded, ImageFormat& format, uint32_t& width, uint32_t& height, const std::string& name)
{
    if (!encoded.Data || encoded.Size == 0 || encoded.Size > uint64_t(INT32_MAX)) {
        TV_CORE_ERROR_TAG("AssetManager", "Texture '{}' could not be decoded: {} bytes", name, encoded.Data ? encoded.Size : 0);
        return {};
    }
    const auto* bytes = static_cast<const stbi_uc*>(encoded.Data);
    const int size = int(encoded.Size);
    int w = 0, h = 0, channels = 0;
    const bool hdr = stbi_is_hdr_from_memory(bytes, size);
    format = hdr ? ImageFormat::RGBA32F : Plain(format);
    if (!CheckHeader(name, stbi_info_from_memory(bytes, size, &w, &h, &channels), w, h, hdr, bytes, size_t(size)))
        return {};
    Buffer result = hdr ? Take(stbi_loadf_from_memory(bytes, size, &w, &h, &channels, 4), w, h, 16, width, height)
                        : Take(stbi_load_from_memory(bytes, size, &w, &h, &channels, 4), w, h, 4, width, height);
    if (!result.Data)
        ReportUndecodable(name);
    return result;
}

} // namespace Tovin
