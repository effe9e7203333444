#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace Tovin::Testing {

// A width x height Radiance HDR file of one colour, flat scanlines. Channels 128, 64, 32 with exponent 128 are
// the radiance (0.5, 0.25, 0.125) exactly.
inline std::filesystem::path WriteConstantHdr(const std::string& name, uint32_t width, uint32_t height,
                                              const uint8_t rgbe[4] = nullptr)
{
    static const uint8_t defaultColour[4] = {128, 64, 32, 128};
    const uint8_t* texel = rgbe ? rgbe : defaultColour;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".hdr");
    std::ofstream file(path, std::ios::binary);
    file << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " << height << " +X " << width << "\n";
    for (uint32_t i = 0; i < width * height; i++)
        file.write(reinterpret_cast<const char*>(texel), 4);
    return path;
}

// Removes the file when the test ends.
class TempFile {
public:
    explicit TempFile(std::filesystem::path path) : m_Path(std::move(path)) {}
    ~TempFile() { std::filesystem::remove(m_Path); }
    const std::filesystem::path& Path() const { return m_Path; }
    std::string String() const { return m_Path.string(); }

private:
    std::filesystem::path m_Path;
};

} // namespace Tovin::Testing
