#include "Tovin/Renderer/ImageFiles.h"

// The codec stays private to the engine: programs that link it may carry their own copy.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace Tovin::ImageFiles {

bool WritePng(const std::filesystem::path& path, uint32_t width, uint32_t height, const void* rgba, size_t rowPitch)
{
    return stbi_write_png(path.string().c_str(), int(width), int(height), 4, rgba, int(rowPitch)) != 0;
}

bool WriteHdr(const std::filesystem::path& path, uint32_t width, uint32_t height, const float* rgb)
{
    return stbi_write_hdr(path.string().c_str(), int(width), int(height), 3, rgb) != 0;
}

} // namespace Tovin::ImageFiles
