/*
 * Checks mip generation by the text trace of the device calls it makes and by the log, not by
 * pixels. The counts only hold if the trace of earlier calls is taken first, so the order of calls
 * and TakeTraceText matters.
 */
#include <cstring>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Renderer/RenderingFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"

namespace Tovin::Testing {
namespace {

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        count++;
    return count;
}

// The trace prints push constants as raw hex words, so floats are compared by bit pattern: 1.0f is
// 0x3f800000.
uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

Ref<Texture2D> MakeTexture(ImageFormat format, uint32_t width, uint32_t height)
{
    TextureSpecification specification;
    specification.Format = format;
    specification.Width = width;
    specification.Height = height;
    specification.DebugName = "Mipped";
    return Ref<Texture2D>::Create(specification);
}

class TextureMipsTest : public testing::Test {
protected:
    // Members are constructed before this body runs, so this drops what starting m_Renderer
    // traced.
    TextureMipsTest() { TakeTraceText(); }

    InlineRenderer m_Renderer;
};

TEST_F(TextureMipsTest, EachMipIsOneDispatchFromTheOneAbove)
{
    LogCapture log;
    Ref<Texture2D> texture = MakeTexture(ImageFormat::RGBA, 1000, 600);
    const std::string trace = TakeTraceText();
    EXPECT_EQ(CountOf(trace, "dispatch "), texture->GetMipLevelCount() - 1);
    // Mip 1 is 500 x 300. The constants carry its texel size, and groups of 8 round up: 500 / 8 =
    // 62.5 gives 63, 300 / 8 = 37.5 gives 38.
    const std::string first = fmt::format("setPushConstants 12 {{0x{:x},0x{:x},0x0}}\ndispatch 63 38 1\n", Bits(1.0f / 500.0f),
                                          Bits(1.0f / 300.0f));
    EXPECT_NE(trace.find("beginMarker \"LinearSample\"\nsetComputeState sets 0\nsetComputeState sets 1\n" + first), std::string::npos) << trace;
    EXPECT_NE(trace.find("setTextureState 'Mipped' mips 0+10 slices 0+1 state 0x40\ncommitBarriers"), std::string::npos) << trace;
    EXPECT_NE(trace.find("setTextureState 'Mipped' mips 0+10 slices 0+1 state 0x20\ncommitBarriers"), std::string::npos) << trace;
    EXPECT_TRUE(log.Contains("warning: Mipped: Generating mips for format RGBA\n")) << log.Text();
}

TEST_F(TextureMipsTest, SRGBTexturesKeepMipZeroOnlyAndCubesRunEveryFace)
{
    LogCapture log;
    Ref<Texture2D> srgb = MakeTexture(ImageFormat::SRGBA, 16, 16);
    // The levels are still allocated (16, 8, 4, 2, 1), though no dispatch fills them.
    EXPECT_EQ(srgb->GetTexture()->getDesc().mipLevels, 5u);
    EXPECT_EQ(CountOf(TakeTraceText(), "dispatch "), 0u);
    EXPECT_TRUE(log.Contains("Skipping compute-based mip generation for SRGB/SRGBA format texture 'Mipped'")) << log.Text();

    // A 1 x 1 texture has no level below the first.
    Ref<Texture2D> single = MakeTexture(ImageFormat::RGBA, 1, 1);
    EXPECT_EQ(CountOf(TakeTraceText(), "dispatch "), 0u);

    TextureSpecification specification;
    specification.Width = specification.Height = 32;
    specification.DebugName = "Cube";
    Ref<TextureCube> cube = Ref<TextureCube>::Create(specification);
    TakeTraceText();
    cube->GenerateMips();
    const std::string trace = TakeTraceText();
    // Mip 1 of a 32-wide face is 16 wide, so 2 x 2 groups, once a face. Levels 16, 8, 4, 2 and 1
    // make five dispatches a face, 30 in all.
    EXPECT_EQ(CountOf(trace, "dispatch 2 2 1"), 6u);
    EXPECT_EQ(CountOf(trace, "dispatch "), 6u * 5u);
    EXPECT_EQ(CountOf(trace, "setTextureState"), 0u);
}

} // namespace
} // namespace Tovin::Testing
