// The image records with a graphics device: textures read back from their GPU images, environments uploaded
// and filtered, and the host conversion of the packer against the GPU program it stands in for.
#include <cmath>
#include <cstring>
#include <vector>

#include <glm/gtc/packing.hpp>
#include <gtest/gtest.h>

#include "Renderer/EnvironmentFixtures.h"
#include "Renderer/LavapipeRenderer.h"
#include "Support/TestSupport.h"
#include "Tovin/Renderer/EnvironmentMaps.h"
#include "Tovin/Renderer/ImageFiles.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Renderer/TextureImporter.h"
#include "Tovin/Renderer/TexturePack.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

namespace Tovin::Testing {
namespace {

// The sample's sky: 256 x 128, zenith to horizon over the upper half, ground below.
std::filesystem::path WriteSampleSky(const std::filesystem::path& path)
{
    const glm::vec3 zenith(0.08f, 0.20f, 0.75f), horizon(0.60f, 0.70f, 0.95f), ground(0.20f, 0.17f, 0.14f);
    std::vector<float> rgb;
    for (uint32_t row = 0; row < 128; row++) {
        // Elevation at the row's centre, from just under pi/2 at row 0 to just above -pi/2 at row
        // 127. Row 63 is slightly above the horizon and row 64 slightly below, so the colour steps
        // exactly at row coordinate 64.
        const float elevation = 3.14159265f * (0.5f - (float(row) + 0.5f) / 128.0f);
        const glm::vec3 colour = elevation > 0.0f ? glm::mix(horizon, zenith, std::sqrt(std::sin(elevation))) : ground;
        for (uint32_t column = 0; column < 256; column++)
            rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
    }
    // EXPECT and not ASSERT, since a googletest ASSERT needs a function that returns void.
    EXPECT_TRUE(ImageFiles::WriteHdr(path, 256, 128, rgb.data()));
    return path;
}

// Reads a texel of four half floats (8 bytes) and drops the alpha. The copy makes it work at any
// alignment.
glm::vec3 HalfTexel(const uint8_t* bytes)
{
    uint16_t half[4];
    std::memcpy(half, bytes, 8);
    return {glm::unpackHalf1x16(half[0]), glm::unpackHalf1x16(half[1]), glm::unpackHalf1x16(half[2])};
}

// Runs a write callback against a memory stream and returns just the bytes it wrote.
std::vector<uint8_t> Record(const std::function<void(StreamWriter&)>& write)
{
    Buffer buffer;
    std::vector<uint8_t> bytes;
    {
        MemoryStreamWriter writer(buffer, 1 << 20);
        write(writer);
        // Copies up to the stream position, since the buffer can be larger than what was written.
        bytes.assign(buffer.As<uint8_t>(), buffer.As<uint8_t>() + writer.GetStreamPosition());
    }
    // The writer's scope has closed by now, so it no longer exists when the memory it wrote to is
    // freed.
    buffer.Release();
    return bytes;
}

TEST_F(RendererOnLavapipe, TheHostCubeFacesMatchTheGPUConversion)
{
    // Must equal the face size passed to EquirectangularToCubeFaces below, or the texels would not
    // pair up. The irradiance is not compared here, so its sample count has no bearing on the
    // result.
    Renderer::GetConfig().EnvironmentMapResolution = 64;
    Renderer::GetConfig().IrradianceMapComputeSamples = 16;
    TempDirectory directory;
    const std::filesystem::path sky = WriteSampleSky(directory.Path() / "Sky.hdr");
    auto [radiance, irradiance] = Renderer::CreateEnvironmentMap(sky.string());
    ASSERT_NE(radiance, Renderer::GetBlackCubeTexture());

    ImageFormat format = ImageFormat::RGBA;
    uint32_t width = 0, height = 0;
    Buffer source = TextureImporter::ToBufferFromFile(sky, format, width, height);
    // The conversion reads the source as floats, so any other format has to stop the test here.
    ASSERT_EQ(format, ImageFormat::RGBA32F);
    Buffer faces = EnvironmentMaps::EquirectangularToCubeFaces(source.As<float>(), width, height, 64);
    source.Release();
    // Six faces of 64 x 64 texels, 8 bytes each for four half floats.
    ASSERT_EQ(faces.Size, 6u * 64 * 64 * 8);
    // The texels whose samples straddle the horizon's step (the source rows around it) take the GPU's arc
    // cosine's error (some hundredths of a source row) times the step of about 0.8: 0.05 there, 2% elsewhere.
    const float stepRows = 1.5f;
    for (uint32_t face = 0; face < 6; face++) {
        const std::vector<uint8_t> gpu = ReadTightLevel(Device(), radiance->GetTexture(), face, 0, 8);
        ASSERT_EQ(gpu.size(), 64u * 64 * 8);
        int misses = 0;
        // Gives up on a face after five bad texels, so a broad mismatch does not flood the output.
        for (size_t i = 0; i < 64 * 64 && misses < 5; i++) {
            const glm::vec3 host = HalfTexel(faces.As<uint8_t>() + (size_t(face) * 64 * 64 + i) * 8);
            const glm::vec3 device = HalfTexel(gpu.data() + i * 8);
            // Texel centre mapped to -1..1 across the face: column 0 gives 0.5 / 32 - 1 = -0.984.
            const float s = (float(i % 64) + 0.5f) / 32.0f - 1.0f, t = (float(i / 64) + 0.5f) / 32.0f - 1.0f;
            // The usual cube face order +X, -X, +Y, -Y, +Z, -Z. t runs downwards, so the side
            // faces take y = -t.
            const glm::vec3 directions[6] = {{1, -t, -s}, {-1, -t, s}, {s, 1, t}, {s, -1, -t}, {s, -t, 1}, {-s, -t, -1}};
            // The source row the direction falls on: 0 straight up, 64 at the horizon, 128
            // straight down.
            const float row = std::acos(glm::normalize(directions[face]).y) / 3.14159265f * 128.0f;
            // True for rows between 62.5 and 65.5. Elsewhere the tolerance is relative to the
            // GPU's value, so 0.5 allows a difference of 0.01.
            const bool straddles = std::abs(row - 64.0f) < stepRows;
            for (int c = 0; c < 3; c++)
                if (std::abs(host[c] - device[c]) > (straddles ? 0.05f : 0.02f * device[c])) {
                    ADD_FAILURE() << "face " << face << " texel " << i << " channel " << c << ": host " << host[c] << ", GPU "
                                  << device[c];
                    // Counts the texel once: the break leaves the channel loop at its first bad
                    // channel.
                    misses++;
                    break;
                }
        }
    }
    faces.Release();
}

TEST_F(RendererOnLavapipe, ATextureRecordReadsItsTexelsBackFromTheGPU)
{
    std::vector<uint8_t> texels(4 * 2 * 4);
    // The values run from 3 to 31 * 7 + 3 = 220 without wrapping, so all 32 bytes differ and a
    // swapped channel, texel or row shows.
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = uint8_t(i * 7 + 3);
    TextureSpecification specification;
    specification.Width = 4;
    specification.Height = 2;
    Ref<Texture2D> texture = Ref<Texture2D>::Create(specification, Buffer(texels.data(), texels.size()));
    ASSERT_TRUE(texture->GetImage() && texture->GetImage()->GetTexture());
    EXPECT_FALSE(texture->GetHostTexels().Data) << "the texels live on the GPU";

    // 4 * 2 texels of 4 bytes are 32, after 20 bytes that precede them in the record: 52 in all.
    // With no host copy, the texels have to come back from the image.
    const std::vector<uint8_t> record = Record([&](StreamWriter& writer) { EXPECT_EQ(WriteTexture2DToPack(texture, writer), 52u); });
    ASSERT_EQ(record.size(), 52u);
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 20, record.end()), texels);

    MemoryStreamReader reader(std::span<const uint8_t>(record.data(), record.size()));
    Ref<Texture2D> read = ReadTexture2DFromPack(reader);
    ASSERT_TRUE(read && read->GetImage() && read->GetImage()->GetTexture());
    Buffer back;
    // Reads the second texture's own image, so the comparison covers the whole round trip: upload,
    // record, upload again, read back.
    read->CopyToHostBuffer(back);
    ASSERT_EQ(back.Size, 32u);
    EXPECT_EQ(std::memcmp(back.Data, texels.data(), 32), 0);
    back.Release();
}

TEST_F(RendererOnLavapipe, AnEnvironmentRecordIsUploadedAndFiltered)
{
    Renderer::GetConfig().IrradianceMapComputeSamples = 16;
    // Six faces of one colour: every filtered mip and the irradiance are that colour.
    const glm::vec3 colour(0.5f, 0.25f, 0.125f);
    std::vector<uint16_t> faces(6 * 32 * 32 * 4);
    // Steps a texel at a time and sets alpha to 1. The three colour values are powers of two,
    // which half floats hold exactly, so packing adds no error.
    for (size_t i = 0; i < faces.size(); i += 4)
        for (int c = 0; c < 4; c++)
            faces[i + c] = glm::packHalf1x16(c < 3 ? colour[c] : 1.0f);
    const std::vector<uint8_t> record = Record([&](StreamWriter& writer) {
        // The vector counts 16-bit values, so the size in bytes is twice its length.
        TexturePack::WriteImageRecord(writer, {32, 32, ImageFormat::RGBA16F, 6}, Buffer(faces.data(), faces.size() * 2));
    });
    MemoryStreamReader reader(std::span<const uint8_t>(record.data(), record.size()));
    Ref<TextureCube> unfiltered = ReadTextureCubeFromPack(reader);
    ASSERT_TRUE(unfiltered && unfiltered->GetTexture());
    auto [radiance, irradiance] = Renderer::FilterEnvironmentMap(unfiltered);
    ASSERT_TRUE(radiance && irradiance);
    // Looks at the radiance cube's top level, one of its deeper filtered levels and the
    // irradiance, on all six faces.
    for (auto [cube, mip] : {std::pair {radiance, 0u}, std::pair {radiance, 3u}, std::pair {irradiance, 0u}})
        for (uint32_t face = 0; face < 6; face++) {
            const std::vector<uint8_t> level = ReadTightLevel(Device(), cube->GetTexture(), face, mip, 8);
            // Checks every seventh texel. The first is always among them, so even the smallest
            // level is tested.
            for (size_t i = 0; i < level.size() / 8; i += 7) {
                const glm::vec3 texel = HalfTexel(level.data() + i * 8);
                // The tolerance is 2% of each channel: 0.01 for red, 0.005 for green, 0.0025 for
                // blue.
                for (int c = 0; c < 3; c++)
                    ASSERT_NEAR(texel[c], colour[c], 0.02f * colour[c]) << "face " << face << " mip " << mip << " texel " << i;
            }
        }
}

} // namespace
} // namespace Tovin::Testing
