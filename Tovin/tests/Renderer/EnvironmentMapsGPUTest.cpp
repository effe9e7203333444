/*
 * Runs the environment map, sky and image copy functions on the device and judges them by the
 * texel values they leave behind. Two helpers serve the cube tests: one decodes a face's mip from
 * half floats, the other compares all six faces of a mip with one colour. The copy test reads its
 * 8-bit target directly. The renderer's resolution and sample settings are written before the maps
 * are created, since they decide the sizes and work of the passes.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <glm/gtc/packing.hpp>
#include <gtest/gtest.h>

#include "Renderer/EnvironmentFixtures.h"
#include "Renderer/LavapipeRenderer.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/TextureCube.h"

namespace Tovin::Testing {
namespace {

// The RGB of every texel of one mip of one face of an RGBA16F texture.
std::vector<glm::vec3> ReadHalfTexels(rhi::IDevice* device, rhi::ITexture* texture, uint32_t layer, uint32_t mip)
{
    // A texel is four half floats, 8 bytes; the alpha half is copied but left out of the result.
    const std::vector<uint8_t> bytes = ReadTightLevel(device, texture, layer, mip, 8);
    std::vector<glm::vec3> texels(bytes.size() / 8);
    for (size_t i = 0; i < texels.size(); i++) {
        uint16_t half[4];
        std::memcpy(half, bytes.data() + i * 8, 8);
        texels[i] = {glm::unpackHalf1x16(half[0]), glm::unpackHalf1x16(half[1]), glm::unpackHalf1x16(half[2])};
    }
    return texels;
}

// Whether every texel of every face of the mip lies within the relative tolerance of the colour.
testing::AssertionResult AllNear(rhi::IDevice* device, rhi::ITexture* texture, uint32_t mip, glm::vec3 colour, float tolerance)
{
    // The tolerance scales with the channel: 2% allows 0.01 around a red of 0.5 but only 0.0025
    // around a blue of 0.125. A channel expected to be 0 must match exactly. The first texel
    // outside the range ends the search and is reported.
    for (uint32_t face = 0; face < 6; face++)
        for (const glm::vec3& texel : ReadHalfTexels(device, texture, face, mip))
            for (int c = 0; c < 3; c++)
                if (std::abs(texel[c] - colour[c]) > tolerance * colour[c])
                    return testing::AssertionFailure() << "face " << face << " mip " << mip << " texel (" << texel.r << ", "
                                                       << texel.g << ", " << texel.b << ")";
    return testing::AssertionSuccess();
}

// Averaging a constant sky with normalised weights returns the same constant whatever the
// roughness, so expected values are known without computing a filter.
TEST_F(RendererOnLavapipe, AConstantSkyGivesThatColourInEveryFilteredMipAndTheIrradiance)
{
    Renderer::GetConfig().EnvironmentMapResolution = 64;
    Renderer::GetConfig().IrradianceMapComputeSamples = 16;
    TempFile hdr(WriteConstantHdr("EnvironmentMapsGPUTest", 128, 64));
    auto [radiance, irradiance] = Renderer::CreateEnvironmentMap(hdr.String());
    // The black cube is what a failed load returns, so this stops the test before its texels are
    // compared.
    ASSERT_NE(radiance, Renderer::GetBlackCubeTexture());
    const glm::vec3 colour(0.5f, 0.25f, 0.125f);
    // A 64 texel face has mips 0 to 6; the list takes the unfiltered one, some between and the
    // final 1 x 1.
    for (uint32_t mip : {0u, 1u, 3u, 6u})
        EXPECT_TRUE(AllNear(Device(), radiance->GetTexture(), mip, colour, 0.02f));
    EXPECT_TRUE(AllNear(Device(), irradiance->GetTexture(), 0, colour, 0.02f));
}

TEST_F(RendererOnLavapipe, TheSkyIsBrightAndBlueOverheadAndDarkerBelow)
{
    Renderer::GetConfig().EnvironmentMapResolution = 64;
    Ref<TextureCube> sky = Renderer::CreatePreethamSky(2.0f, 0.0f, 0.5f);
    // Layers follow the usual cube order: 2 and 3 are +Y and -Y, 4 and 5 are +Z and -Z.
    const std::vector<glm::vec3> up = ReadHalfTexels(Device(), sky->GetTexture(), 2, 0);
    const std::vector<glm::vec3> down = ReadHalfTexels(Device(), sky->GetTexture(), 3, 0);
    // Row 32, column 32 is next to the middle of the 64 x 64 face, so it looks almost straight up.
    const glm::vec3 zenith = up[32 * 64 + 32];
    EXPECT_GT(zenith.b, 0.05f) << "not black";
    EXPECT_GT(zenith.b, zenith.r) << "a clear sky is blue";
    const glm::vec3 nadir = down[32 * 64 + 32];
    EXPECT_LT(nadir.b + nadir.g + nadir.r, zenith.b + zenith.g + zenith.r);
    // The sun (azimuth 0: towards +Z, half a radian up) makes +Z brighter than -Z at the horizon.
    const glm::vec3 towards = ReadHalfTexels(Device(), sky->GetTexture(), 4, 0)[31 * 64 + 32];
    // Row 31 is the last one in the upper half of the face, and both directions use the same texel
    // position.
    const glm::vec3 away = ReadHalfTexels(Device(), sky->GetTexture(), 5, 0)[31 * 64 + 32];
    EXPECT_GT(towards.r + towards.g + towards.b, away.r + away.g + away.b);
}

TEST_F(RendererOnLavapipe, CopyImageCopiesTheTexelsOnTheGPU)
{
    ImageSpecification specification;
    specification.Format = ImageFormat::RGBA;
    specification.Usage = ImageUsage::Attachment;
    specification.Width = 8;
    specification.Height = 4;
    specification.DebugName = "CopySource";
    Ref<Image2D> source = Ref<Image2D>::Create(specification);
    source->Invalidate();
    specification.DebugName = "CopyTarget";
    Ref<Image2D> target = Ref<Image2D>::Create(specification);
    target->Invalidate();

    Ref<RenderCommandBuffer> commands = RenderCommandBuffer::Create(1, "Copy");
    commands->Begin();
    Renderer::ClearImage(commands, source, {1.0f, 0.5f, 0.0f, 1.0f});
    // The target starts blue, so a copy that did nothing would fail on red and blue.
    Renderer::ClearImage(commands, target, {0.0f, 0.0f, 1.0f, 1.0f});
    Renderer::CopyImage(commands, source, target);
    commands->End();
    commands->Submit();
    const std::vector<uint8_t> texels = ReadTightLevel(Device(), target->GetTexture(), 0, 0, 4);
    ASSERT_EQ(texels.size(), 8u * 4u * 4u);
    for (size_t i = 0; i < texels.size(); i += 4) {
        EXPECT_EQ(texels[i], 255);
        // 0.5 x 255 = 127.5 may round either way.
        EXPECT_NEAR(texels[i + 1], 128, 1);
        EXPECT_EQ(texels[i + 2], 0);
    }
}

} // namespace
} // namespace Tovin::Testing
