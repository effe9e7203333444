/*
 * Checks one textured fullscreen quad and several generated mip chains by reading textures back
 * from the device and comparing them with values worked out on the CPU. Each test builds its
 * source texels in memory, hands them to a texture as raw bytes, waits for the device to go idle
 * and then reads the result. The two-dimensional mip tests walk down the chain and carry each
 * level into the next round as the reference for the level below it.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "Renderer/LavapipeRenderer.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/ImageFiles.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"

namespace Tovin::Testing {
namespace {

// The 8 x 8 texture covers a 128 x 128 target, so one texel fills a block of 16 x 16 pixels and
// the expected colour of a pixel follows from integer division alone.
TEST_F(RendererOnLavapipe, ATexturePassQuadCopiesEachCheckerTexelOntoItsBlock)
{
    constexpr uint32_t kChecker = 8, kSize = 128, kBlock = kSize / kChecker;
    const auto texelOf = [](uint32_t x, uint32_t y) {
        return (x + y) % 2 ? glm::u8vec4(230, 40, 20, 255) : glm::u8vec4(10, 60, 200, 255);
    };
    std::vector<glm::u8vec4> checker;
    // Rows are pushed one after another with x running fastest, the order in which the check at
    // the end indexes them. The added x and y cannot overflow a byte: the largest blue is 200 + 7
    // = 207. A transposed picture would keep the checker pattern but still be off by up to 7 in
    // green and blue, well beyond the tolerance.
    for (uint32_t y = 0; y < kChecker; y++)
        for (uint32_t x = 0; x < kChecker; x++)
            checker.push_back(texelOf(x, y) + glm::u8vec4(0, x, y, 0)); // each texel its own, to see the orientation
    TextureSpecification textureSpec;
    textureSpec.Width = textureSpec.Height = kChecker;
    textureSpec.GenerateMips = false;
    textureSpec.DebugName = "Checker";
    // The buffer's size is in bytes, four for each texel.
    Ref<Texture2D> texture = Ref<Texture2D>::Create(textureSpec, Buffer(checker.data(), checker.size() * 4));

    FramebufferSpecification targetSpec;
    targetSpec.Width = targetSpec.Height = kSize;
    targetSpec.Attachments = { ImageFormat::RGBA16F, ImageFormat::RGBA, ImageFormat::DEPTH32FSTENCIL8UINT };
    targetSpec.ClearColor = { 0.0f, 0.0f, 0.0f, 1.0f };
    targetSpec.DebugName = "QuadTarget";
    Ref<Framebuffer> target = Framebuffer::Create(targetSpec);

    // The pipeline is made for this target and the material takes its shader from the pipeline, so
    // target, pipeline and material have to be created in this order.
    Ref<Pipeline> pipeline = TexturePassPipeline(target);
    Ref<Material> material = Material::Create(pipeline->GetShader(), "Quad");
    material->SetTexture("u_Texture", texture);
    // Point sampling keeps the block borders hard; linear filtering would mix neighbouring texels
    // there and fail the edge pixels.
    material->Set("u_Sampler", Renderer::GetPointSampler()); // the program's sampler is not the texture's pair
    Ref<RenderPass> pass = RenderPass::Create({ target, "Quad" });
    Ref<MaterialPass> materialPass = MaterialPass::Create({ pipeline, "TexturePass" });

    Ref<RenderCommandBuffer> commands = RenderCommandBuffer::Create(1, "Quad");
    commands->Begin();
    Renderer::BeginRenderPass(commands, pass);
    Renderer::BindPassPipeline(commands, materialPass);
    Renderer::SubmitFullscreenQuad(commands, pipeline, material);
    Renderer::EndRenderPass(commands);
    commands->End();
    commands->Submit();
    // Submitting does not wait for the drawing, so the picture is read only once the device is
    // idle.
    Device()->waitForIdle();

    const std::vector<glm::u8vec4> picture = ReadHalfPixels(Device(), target->GetImage(0)->GetTexture());
    // Fatal on a mismatch, because the loops below index the picture without a bounds check.
    ASSERT_EQ(picture.size(), size_t(kSize) * kSize);
    const std::filesystem::path output = std::getenv("TV_TEST_OUTPUT_DIR") ? std::getenv("TV_TEST_OUTPUT_DIR") : ".";
    EXPECT_TRUE(ImageFiles::WritePng(output / "draw-quad.png", kSize, kSize, picture.data(), kSize * 4));

    // Every pixel of a block, its edges included, is the block's texel (row 0 of the texture on top).
    for (uint32_t y = 0; y < kSize; y++)
        for (uint32_t x = 0; x < kSize; x++) {
            // Pixel (20, 5) lies in block column 20 / 16 = 1 and row 5 / 16 = 0, so it must show
            // checker[1], which is (230, 41, 20, 255). The tolerance of 1 leaves room for rounding
            // on the way through the half float target.
            const glm::u8vec4 expected = checker[(y / kBlock) * kChecker + x / kBlock];
            const glm::u8vec4 actual = picture[y * kSize + x];
            for (int c = 0; c < 4; c++)
                ASSERT_NEAR(int(actual[c]), int(expected[c]), 1) << "pixel " << x << ", " << y << " channel " << c;
        }
}

// Noise makes neighbouring texels differ, so a level that merely picked one texel or averaged the
// wrong four would not pass.
TEST_F(RendererOnLavapipe, EachGeneratedMipIsTheBoxMeanOfTheOneAbove)
{
    constexpr uint32_t kWidth = 64, kHeight = 32;
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    uint32_t state = 12345;
    for (uint8_t& byte : pixels) {
        // The unsigned state wraps modulo 2^32 and the seed is fixed, so the noise is the same on
        // each run. The top byte is taken because the low bits of such a generator repeat after
        // short periods.
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    TextureSpecification specification;
    specification.Width = kWidth;
    specification.Height = kHeight;
    specification.DebugName = "Noise";
    Ref<Texture2D> texture = Ref<Texture2D>::Create(specification, Buffer(pixels.data(), pixels.size()));
    Device()->waitForIdle();
    // The chain ends when the shorter side reaches 1: 64 x 32 gives six levels down to 2 x 1. Each
    // texel below level 0 therefore has a full 2 x 2 block above it, and no level needs clamped
    // coordinates.
    ASSERT_EQ(texture->GetMipLevelCount(), 6u);

    const auto level = [&](uint32_t mip) { return ReadTightLevel(Device(), texture->GetTexture(), 0, mip, 4); };
    std::vector<uint8_t> above = level(0);
    // Level 0 must come back byte for byte before it can serve as the reference for level 1.
    EXPECT_EQ(above, pixels);
    for (uint32_t mip = 1; mip < texture->GetMipLevelCount(); mip++) {
        const uint32_t width = kWidth >> mip, height = std::max(kHeight >> mip, 1u), aboveWidth = width * 2;
        const std::vector<uint8_t> current = level(mip);
        for (uint32_t y = 0; y < height; y++)
            for (uint32_t x = 0; x < width; x++)
                for (uint32_t c = 0; c < 4; c++) {
                    const auto at = [&](uint32_t ax, uint32_t ay) { return float(above[(ay * aboveWidth + ax) * 4 + c]); };
                    // Texel (x, y) covers columns 2x and 2x + 1 of rows 2y and 2y + 1 above. For
                    // 10, 11, 12 and 14 the mean is 11.75, and the tolerance accepts 11 as well as
                    // 12.
                    const float mean = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4.0f;
                    ASSERT_NEAR(float(current[(y * width + x) * 4 + c]), mean, 1.0f)
                        << "mip " << mip << " texel " << x << ", " << y << " channel " << c;
                }
        // The next level is compared with what the device really stored, not with an ideal mean,
        // so rounding errors do not add up along the chain.
        above = current;
    }
}

// Integer texels have one right answer, so this test compares exactly where the colour test allows
// a tolerance.
TEST_F(RendererOnLavapipe, UnsignedMipsAreTheFlooredMeanOfTheOneAbove)
{
    constexpr uint32_t kWidth = 32, kHeight = 16;
    std::vector<uint16_t> texels(kWidth * kHeight);
    uint32_t state = 777;
    for (uint16_t& texel : texels) {
        state = state * 1664525u + 1013904223u;
        texel = uint16_t(state >> 16);
    }
    TextureSpecification specification;
    specification.Format = ImageFormat::RED16UI;
    specification.Width = kWidth;
    specification.Height = kHeight;
    specification.DebugName = "Counts";
    Ref<Texture2D> texture = Ref<Texture2D>::Create(specification, Buffer(texels.data(), texels.size() * 2));
    Device()->waitForIdle();
    ASSERT_EQ(texture->GetMipLevelCount(), 5u);

    std::vector<uint16_t> above = texels;
    for (uint32_t mip = 1; mip < texture->GetMipLevelCount(); mip++) {
        const uint32_t width = kWidth >> mip, height = std::max(kHeight >> mip, 1u), aboveWidth = width * 2;
        const std::vector<uint8_t> bytes = ReadTightLevel(Device(), texture->GetTexture(), 0, mip, 2);
        std::vector<uint16_t> current(bytes.size() / 2);
        // The readback is plain bytes; copying them rebuilds the 16-bit texels without an aliasing
        // or alignment problem.
        std::memcpy(current.data(), bytes.data(), bytes.size());
        ASSERT_EQ(current.size(), size_t(width) * height);
        for (uint32_t y = 0; y < height; y++)
            for (uint32_t x = 0; x < width; x++) {
                const auto at = [&](uint32_t ax, uint32_t ay) { return uint32_t(above[ay * aboveWidth + ax]); };
                // The sum is formed in 32 bits, where four times 65535 = 262140 fits. The division
                // drops the remainder: 1, 2, 2 and 2 give 7 / 4 = 1.
                const uint32_t mean = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4;
                ASSERT_EQ(current[y * width + x], mean) << "mip " << mip << " texel " << x << ", " << y;
            }
        above = current;
    }
}

// A face of one colour keeps that colour in each of its mips, so a wrong value means that texels
// of another face, or none at all, were averaged.
TEST_F(RendererOnLavapipe, EachCubeFaceMipsFromItsOwnColour)
{
    constexpr uint32_t kSide = 16;
    const glm::u8vec4 colours[6] = { { 255, 0, 0, 255 },   { 0, 255, 0, 255 },  { 0, 0, 255, 255 },
                                     { 255, 255, 0, 255 }, { 0, 255, 255, 255 }, { 128, 64, 32, 255 } };
    std::vector<glm::u8vec4> faces;
    // The faces lie one after another in the buffer, 16 x 16 = 256 texels each, in the order of
    // the colour table.
    for (const glm::u8vec4& colour : colours)
        faces.insert(faces.end(), kSide * kSide, colour);
    TextureSpecification specification;
    specification.Width = specification.Height = kSide;
    specification.DebugName = "Faces";
    Ref<TextureCube> cube = Ref<TextureCube>::Create(specification, Buffer(faces.data(), faces.size() * 4));
    cube->GenerateMips();
    Device()->waitForIdle();
    ASSERT_EQ(cube->GetMipLevelCount(), 5u);

    for (uint32_t face = 0; face < 6; face++)
        for (uint32_t mip = 0; mip < cube->GetMipLevelCount(); mip++) {
            const std::vector<uint8_t> level = ReadTightLevel(Device(), cube->GetTexture(), face, mip, 4);
            // The last level is a single texel of 4 bytes.
            ASSERT_EQ(level.size(), size_t(kSide >> mip) * (kSide >> mip) * 4);
            // Byte i belongs to channel i % 4 of the face's colour.
            for (size_t i = 0; i < level.size(); i++)
                ASSERT_NEAR(int(level[i]), int(colours[face][i % 4]), 1) << "face " << face << " mip " << mip << " byte " << i;
        }
}

} // namespace
} // namespace Tovin::Testing
