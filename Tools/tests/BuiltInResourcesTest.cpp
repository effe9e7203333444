/*
 * Checks the renderer's generated images in memory and on disk. The BRDF lookup's pixels are
 * compared with Schlick's formula, and the written files are decoded again through the texture
 * importer. The disk test calls Write twice on one temporary directory, because the second call
 * has to leave the finished lookup file alone.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "PackTools/BuiltInResources.h"
#include "Support/TestSupport.h"
#include "Tovin/Renderer/TextureImporter.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Four bytes a pixel, row after row: in a 64-wide image pixel (32, 63) starts at byte (63 * 64 +
// 32) * 4 = 16256.
const uint8_t* Pixel(const BuiltInResources::Image& image, uint32_t x, uint32_t y) { return &image.Pixels[(size_t(y) * image.Width + x) * 4]; }

TEST(BuiltInResources, TheLookupMeetsSchlickWhenSmoothAndFallsWithRoughness)
{
    const BuiltInResources::Image lut = BuiltInResources::MakeBrdfLut(64, 256);
    ASSERT_EQ(lut.Pixels.size(), 64u * 64 * 4);
    // A near-mirror surface reflects F0 + (1 - F0)(1 - n.v)^5: scale 1 - (1 - n.v)^5, bias (1 - n.v)^5.
    for (uint32_t column : { 4u, 16u, 32u, 63u }) {
        // The half step takes the texel's centre: column 32 has n.v = 32.5 / 64, so fresnel is
        // about 0.029 and the expected red and green are near 248 and 7.
        const double fresnel = std::pow(1.0 - (column + 0.5) / 64.0, 5.0);
        EXPECT_NEAR(Pixel(lut, column, 0)[0], (1.0 - fresnel) * 255.0, 3.0) << column;
        EXPECT_NEAR(Pixel(lut, column, 0)[1], fresnel * 255.0, 3.0) << column;
    }
    // Rougher surfaces reflect less of the scaled part; alpha is opaque everywhere.
    EXPECT_LT(Pixel(lut, 32, 63)[0], Pixel(lut, 32, 0)[0]);
    for (size_t i = 3; i < lut.Pixels.size(); i += 4)
        ASSERT_EQ(lut.Pixels[i], 255u);
}

TEST(BuiltInResources, FilesAreWrittenOnceAndDecodeAsRGBA)
{
    TempDirectory root;
    std::string error;
    ASSERT_TRUE(BuiltInResources::Write(root.Path(), error)) << error;
    const auto lutPath = root.Path() / "Resources" / "Renderer" / "BRDF_LUT.png";
    const auto errorPath = root.Path() / "Resources" / "Textures" / "ErrorTexture.png";
    ImageFormat format = ImageFormat::RGBA;
    uint32_t width = 0, height = 0;
    Buffer lut = TextureImporter::ToBufferFromFile(lutPath, format, width, height);
    EXPECT_EQ(width, 256u);
    EXPECT_EQ(height, 256u);
    lut.Release();
    Buffer checker = TextureImporter::ToBufferFromFile(errorPath, format, width, height);
    ASSERT_NE(checker.Data, nullptr);
    // Read as a little-endian integer, the RGBA bytes FF 00 FF FF come out as 0xFFFF00FF, with
    // alpha on top.
    EXPECT_EQ(checker.Read<uint32_t>(0), 0xFFFF00FFu);         // magenta at the top left
    EXPECT_EQ(checker.Read<uint32_t>(8 * 4), 0xFF000000u);     // the next cell black
    checker.Release();

    const auto written = std::filesystem::last_write_time(lutPath);
    ASSERT_TRUE(BuiltInResources::Write(root.Path(), error)) << error;
    // An unchanged time shows that the second call did not rewrite the file.
    EXPECT_EQ(std::filesystem::last_write_time(lutPath), written);
    EXPECT_FALSE(std::filesystem::exists(lutPath.string() + ".new"));
}

} // namespace
