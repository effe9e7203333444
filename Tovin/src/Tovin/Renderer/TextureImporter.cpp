#include "Tovin/Renderer/TextureImporter.h"

#include <cstring>

#include "Tovin/Core/FileSystem.h"

// The decoder stays private to the engine: programs that link it may carry their own copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace Tovin {

namespace {

Buffer Take(void* pixels, int width, int height, uint64_t bytesPerPixel, uint32_t& outWidth, uint32_t& outHeight)
{
    if (!pixels)
        return {};
    Buffer result = Buffer::Copy(pixels, uint64_t(width) * uint64_t(height) * bytesPerPixel);
    stbi_image_free(pixels);
    outWidth = uint32_t(width);
    outHeight = uint32_t(height);
    return result;
}

ImageFormat Plain(ImageFormat requested) { return IsSRGBFormat(requested) ? ImageFormat::SRGBA : ImageFormat::RGBA; }

} // namespace

Buffer TextureImporter::ToBufferFromFile(const std::filesystem::path& path, ImageFormat& format, uint32_t& width, uint32_t& height)
{
    FileSystem::WaitForFileUnlock(path, 100);
    const std::string file = path.string();
    int w = 0, h = 0, channels = 0;
    if (stbi_is_hdr(file.c_str())) {
        float* pixels = stbi_loadf(file.c_str(), &w, &h, &channels, 4);
        Buffer result = Take(pixels, w, h, 16, width, height);
        if (result.Data)
            format = ImageFormat::RGBA32F;
        return result;
    }
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    Buffer result = Take(pixels, w, h, 4, width, height);
    if (result.Data)
        format = Plain(format);
    return result;
}

Buffer TextureImporter::ToBufferFromMemory(Buffer encoded, ImageFormat& format, uint32_t& width, uint32_t& height)
{
    if (!encoded.Data || encoded.Size == 0 || encoded.Size > uint64_t(INT32_MAX))
        return {};
    const auto* bytes = static_cast<const stbi_uc*>(encoded.Data);
    const int size = int(encoded.Size);
    int w = 0, h = 0, channels = 0;
    if (stbi_is_hdr_from_memory(bytes, size)) {
        format = ImageFormat::RGBA32F;
        float* pixels = stbi_loadf_from_memory(bytes, size, &w, &h, &channels, 4);
        return Take(pixels, w, h, 16, width, height);
    }
    format = Plain(format);
    stbi_uc* pixels = stbi_load_from_memory(bytes, size, &w, &h, &channels, 4);
    return Take(pixels, w, h, 4, width, height);
}

} // namespace Tovin
