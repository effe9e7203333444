#include "Tovin/Renderer/TextureImporter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <fstream>
#include <iterator>
#include <vector>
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

// A JPEG Huffman table holds at most 256 codes, and the decoder fills its tables from the counts a table declares
// without checking their sum: a table declaring more would be written past its end. Walks the segments (and the
// entropy-coded data between them, where a marker byte is always stuffed or a restart) to every table.
bool JpegTablesFit(const uint8_t* bytes, size_t size)
{
    // The decoder takes any run of fill bytes before the start marker, as before every other marker.
    size_t at = 0;
    while (at < size && bytes[at] == 0xFF)
        at++;
    if (at == 0 || at >= size || bytes[at] != 0xD8)
        return true;
    at++;
    while (at + 4 <= size) {
        const uint8_t marker = bytes[at + 1];
        if (bytes[at] != 0xFF || marker == 0xFF) {
            at++;
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9)
            return true;
        const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        // The decoder reads tables while the segment's length lasts, each whole even where it runs past the
        // segment's end (past the file's end it reads zeros).
        if (marker == 0xC4) {
            const auto byteAt = [&](size_t index) -> size_t { return index < size ? bytes[index] : 0; };
            size_t table = at + 4;
            for (long remaining = long(length) - 2; remaining > 0;) {
                size_t codes = 0;
                for (size_t i = 1; i <= 16; i++)
                    codes += byteAt(table + i);
                if (codes > 256)
                    return false;
                table += 17 + codes;
                remaining -= long(17 + codes);
            }
        }
        at += 2 + std::max<size_t>(length, 2);
    }
    return true;
}

// A Radiance scanline's runs must each cover at least one texel: the decoder loops forever on a run of length
// zero, which a truncated file gives too (it reads zeros past the end). Walks the runs as the decoder does,
// reading past the end as zeros; false for a run that would not end. The rest the decoder checks itself.
bool HdrRunsEnd(const uint8_t* bytes, size_t size)
{
    size_t at = 0;
    const auto next = [&]() -> uint32_t { return at < size ? bytes[at++] : (at++, 0u); };
    const auto line = [&](std::string& out) {
        out.clear();
        while (at < size && bytes[at] != '\n')
            out += char(bytes[at++]);
        const bool any = at < size;
        at++;
        return any;
    };
    std::string text;
    line(text); // the signature
    do {
        if (!line(text))
            return true;
    } while (!text.empty());
    line(text);
    int height = 0, width = 0;
    if (std::sscanf(text.c_str(), "-Y %d +X %d", &height, &width) != 2 || width < 8 || width >= 32768 || height <= 0)
        return true; // refused by the decoder, or stored flat
    for (int row = 0; row < height; row++) {
        const uint32_t c1 = next(), c2 = next(), high = next();
        if (c1 != 2 || c2 != 2 || (high & 0x80))
            return true; // flat from here on
        if (int((high << 8) | next()) != width)
            return true;
        for (int channel = 0; channel < 4; channel++)
            for (int done = 0; done < width;) {
                uint32_t count = next();
                if (count > 128) {
                    next();
                    count -= 128;
                } else {
                    if (count == 0)
                        return false;
                    at += std::min<size_t>(count, size_t(width - done));
                }
                if (int(count) > width - done)
                    return true; // refused by the decoder
                done += int(count);
            }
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
    // Decoded from memory, so that the file's bytes are checked as an image in memory is.
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        TV_CORE_ERROR_TAG("AssetManager", "Texture '{}' could not be decoded: the file cannot be opened", file);
        return {};
    }
    std::error_code error;
    const uintmax_t fileSize = std::filesystem::file_size(path, error);
    if (error || fileSize > uintmax_t(INT32_MAX)) {
        TV_CORE_ERROR_TAG("AssetManager", "Texture '{}' could not be decoded: {}", file,
                          error ? error.message() : fmt::format("{} bytes", fileSize));
        return {};
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return ToBufferFromMemory(Buffer(bytes.data(), bytes.size()), format, width, height, file);
}

Buffer TextureImporter::ToBufferFromMemory(Buffer encoded, ImageFormat& format, uint32_t& width, uint32_t& height, const std::string& name)
{
    if (!encoded.Data || encoded.Size == 0 || encoded.Size > uint64_t(INT32_MAX)) {
        TV_CORE_ERROR_TAG("AssetManager", "Texture '{}' could not be decoded: {} bytes", name, encoded.Data ? encoded.Size : 0);
        return {};
    }
    const auto* bytes = static_cast<const stbi_uc*>(encoded.Data);
    const int size = int(encoded.Size);
    if (!JpegTablesFit(bytes, size_t(size))) {
        TV_CORE_ERROR_TAG("AssetManager", "Texture '{}' could not be decoded: bad DHT header", name);
        return {};
    }
    int w = 0, h = 0, channels = 0;
    const bool hdr = stbi_is_hdr_from_memory(bytes, size);
    format = hdr ? ImageFormat::RGBA32F : Plain(format);
    if (!CheckHeader(name, stbi_info_from_memory(bytes, size, &w, &h, &channels), w, h, hdr, bytes, size_t(size)))
        return {};
    if (hdr && !HdrRunsEnd(bytes, size_t(size))) {
        TV_CORE_ERROR_TAG("AssetManager", "Texture '{}' could not be decoded: bad RLE data in HDR", name);
        return {};
    }
    Buffer result = hdr ? Take(stbi_loadf_from_memory(bytes, size, &w, &h, &channels, 4), w, h, 16, width, height)
                        : Take(stbi_load_from_memory(bytes, size, &w, &h, &channels, 4), w, h, 4, width, height);
    if (!result.Data)
        ReportUndecodable(name);
    return result;
}

} // namespace Tovin
