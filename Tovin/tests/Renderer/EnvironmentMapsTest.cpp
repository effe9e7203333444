/*
 * Checks which GPU work the environment map, sky and copy functions record, using the text trace
 * of a renderer that runs without a real GPU, along with the log. A test empties the trace, calls
 * the renderer, takes the trace and cuts it into pass sections and lines by prefix, then compares
 * these with the expected commands. Push constants appear in the trace as hexadecimal words, so
 * expected floats are turned into their bit patterns first. The step table for mip filtering is
 * tested by itself, without a renderer.
 */
#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Renderer/EnvironmentFixtures.h"
#include "Renderer/RenderingFixtures.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Renderer/EnvironmentMaps.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/TextureCube.h"

namespace Tovin::Testing {
namespace {

// Copying the bytes gives the exact pattern without breaking the aliasing rules: 1.0f becomes
// 0x3f800000.
uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The trace lines between the pass's marker and the marker's end.
std::string PassSection(const std::string& trace, const std::string& pass)
{
    // The closing quote and newline are part of the search, so a pass whose name merely begins
    // with this one does not match.
    const size_t begin = trace.find("beginMarker \"" + pass + "\"\n");
    if (begin == std::string::npos)
        return {};
    // The section ends at the first endMarker after the start. If there is none, the count becomes
    // huge and substr simply runs to the end of the trace.
    return trace.substr(begin, trace.find("endMarker", begin) - begin);
}

// Returns the lines that start with the prefix, in order and without their newlines. The prefix
// goes into the pattern unescaped, so characters special to a regular expression would act as
// such. Callers end "dispatch " with a space to keep out longer command names.
std::vector<std::string> PrefixedLines(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    // A match consumes the newline before a line but not the one after it, which is left to
    // introduce the next match; otherwise every second of several adjacent lines would be lost.
    std::regex line("(^|\n)(" + prefix + "[^\n]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        lines.push_back((*it)[2]);
    return lines;
}

// Mip 0 is not filtered, so a resolution of 64 with mips 0 to 6 has six steps, and a resolution of
// 1 has none.
TEST(EnvironmentMipFilterSteps, RoughnessRisesToOneAndGroupsHalveToOne)
{
    struct Case {
        uint32_t Resolution;
        std::vector<uint32_t> Groups;
    };
    // Groups are the mip's side divided by 32, but at least 1. For 1024, mip 1 has side 512 and
    // needs 16 groups; mip 6 has side 16 and is raised to 1.
    const Case cases[] = {
        {1024, {16, 8, 4, 2, 1, 1, 1, 1, 1, 1}},
        {512, {8, 4, 2, 1, 1, 1, 1, 1, 1}},
        {64, {1, 1, 1, 1, 1, 1}},
        {16, {1, 1, 1, 1}},
        {1, {}},
    };
    for (const Case& c : cases) {
        const std::vector<EnvironmentMipStep> steps = EnvironmentMipFilterSteps(c.Resolution);
        // Equal sizes are required before the loop indexes both lists.
        ASSERT_EQ(steps.size(), c.Groups.size()) << c.Resolution;
        for (size_t i = 0; i < steps.size(); i++) {
            EXPECT_EQ(steps[i].Mip, i + 1) << c.Resolution;
            EXPECT_EQ(steps[i].Groups, c.Groups[i]) << c.Resolution << " mip " << i + 1;
            // Roughness is the mip number over the number of steps: with six steps it goes from
            // 1/6 up to exactly 1 at the last mip.
            EXPECT_FLOAT_EQ(steps[i].Roughness, float(i + 1) / float(steps.size())) << c.Resolution << " mip " << i + 1;
        }
    }
    EXPECT_EQ(EnvironmentFaceGroups(1024), 32u);
    // The count for whole faces has no lower limit of one, unlike the count for the mip steps, so
    // a face below 32 texels gets no groups.
    EXPECT_EQ(EnvironmentFaceGroups(31), 0u);
}

// Gives each test a fresh renderer with small maps and an empty trace. The renderer is a member
// and so exists before the constructor's body touches the configuration; taking the trace there
// discards what starting up recorded.
class EnvironmentMapsTest : public testing::Test {
protected:
    EnvironmentMapsTest()
    {
        Renderer::GetConfig().EnvironmentMapResolution = 64;
        Renderer::GetConfig().IrradianceMapComputeSamples = 16;
        TakeTraceText();
    }

    InlineRenderer m_Renderer;
};

TEST_F(EnvironmentMapsTest, FourPassesFillTheRadianceMipsAndTheIrradianceCube)
{
    // The temporary file has to outlive the call that loads it, and is removed when the test
    // leaves scope.
    TempFile hdr(WriteConstantHdr("EnvironmentMapsTest", 128, 64));
    LogCapture log;
    auto [radiance, irradiance] = Renderer::CreateEnvironmentMap(hdr.String());
    const std::string trace = TakeTraceText();

    ASSERT_TRUE(radiance && irradiance);
    EXPECT_EQ(radiance->GetSpecification().DebugName, "EnvFiltered");
    EXPECT_EQ(radiance->GetTexture()->getDesc().width, 64u);
    // 64 halves six times down to 1, which makes seven levels.
    EXPECT_EQ(radiance->GetTexture()->getDesc().mipLevels, 7u);
    EXPECT_EQ(radiance->GetFormat(), ImageFormat::RGBA16F);
    EXPECT_EQ(irradiance->GetSpecification().DebugName, "IrradianceMap");
    EXPECT_EQ(irradiance->GetTexture()->getDesc().width, 32u);

    // The passes run in this order, each into its own command buffer; between the conversion and the filter the
    // unfiltered cube (6 faces of 7 mips) is copied into the filtered one.
    size_t at = 0;
    for (const char* pass : {"EquirectToCubeMap", "EnvironmentMipFilter", "EnvironmentIrradiance"}) {
        const size_t found = trace.find(fmt::format("beginMarker \"{}\"\n", pass), at);
        ASSERT_NE(found, std::string::npos) << pass << " after offset " << at << "\n" << trace;
        // The next search starts from this marker, so a pass recorded too early is not found.
        at = found;
    }
    const std::string conversion = PassSection(trace, "EquirectToCubeMap");
    // A face of 64 texels takes 64 / 32 = 2 groups each way, and the third number covers the six
    // faces.
    EXPECT_EQ(PrefixedLines(conversion, "dispatch "), std::vector<std::string>{"dispatch 2 2 6"}) << conversion;
    EXPECT_TRUE(PrefixedLines(conversion, "setPushConstants").empty()) << conversion;
    const size_t conversionEnd = trace.find("endMarker", trace.find("beginMarker \"EquirectToCubeMap\""));
    // Only the text between the two passes is searched, so copies made elsewhere cannot make up
    // the 42.
    const std::string copy = trace.substr(conversionEnd, trace.find("beginMarker \"EnvironmentMipFilter\"") - conversionEnd);
    EXPECT_EQ(PrefixedLines(copy, "copyTexture").size(), 42u) << copy;

    const std::string filter = PassSection(trace, "EnvironmentMipFilter");
    std::vector<std::string> pushes, expected;
    for (uint32_t mip = 1; mip <= 6; mip++)
        expected.push_back(fmt::format("setPushConstants 4 {{0x{:x}}}", Bits(float(mip) * (1.0f / 6.0f))));
    EXPECT_EQ(PrefixedLines(filter, "setPushConstants"), expected) << filter;
    // Mip 1 has side 32 and fills one group; the smaller mips still get one each.
    EXPECT_EQ(PrefixedLines(filter, "dispatch "), std::vector<std::string>(6, "dispatch 1 1 6")) << filter;
    EXPECT_EQ(PrefixedLines(filter, "commitBarriers").size(), 6u) << filter;

    const std::string irradiancePass = PassSection(trace, "EnvironmentIrradiance");
    // 0x10 is the sample count of 16 set by the fixture, passed as an integer. The 32 texel cube
    // then needs a single group per face.
    EXPECT_EQ(PrefixedLines(irradiancePass, "setPushConstants"), std::vector<std::string>{"setPushConstants 4 {0x10}"}) << irradiancePass;
    EXPECT_EQ(PrefixedLines(irradiancePass, "dispatch "), std::vector<std::string>{"dispatch 1 1 6"}) << irradiancePass;
    EXPECT_FALSE(log.Contains("error")) << log.Text();
    EXPECT_FALSE(log.Contains("SetInput")) << log.Text();
}

// Failure is reported through the result and the log: both maps come back as the shared black
// cube, and no GPU work is recorded.
TEST_F(EnvironmentMapsTest, NoMapsWhenTurnedOffOrTheFileFailsAndAWarningBelow32)
{
    const std::filesystem::path garbage = std::filesystem::temp_directory_path() / fmt::format("EnvGarbage-{}.hdr", ::getpid());
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // anything reads the file.
    std::ofstream(garbage) << "not an image";
    TempFile garbageFile(garbage);
    const std::string missing = (std::filesystem::temp_directory_path() / "EnvMissing-none.hdr").string();

    struct Case {
        const char* Name;
        bool Compute;
        std::string Path;
        const char* Message; // null: no message at all
    };
    // The first case also names a missing file: were it opened despite the setting, the error of
    // the second case would appear.
    const Case cases[] = {
        {"turned off", false, missing, nullptr},
        {"missing", true, missing, "error: Failed to load environment map: "},
        {"undecodable", true, garbage.string(), "error: Failed to load environment map: "},
    };
    for (const Case& c : cases) {
        Renderer::GetConfig().ComputeEnvironmentMaps = c.Compute;
        LogCapture log;
        auto [radiance, irradiance] = Renderer::CreateEnvironmentMap(c.Path);
        EXPECT_EQ(radiance, Renderer::GetBlackCubeTexture()) << c.Name;
        EXPECT_EQ(irradiance, Renderer::GetBlackCubeTexture()) << c.Name;
        // Taking the trace also empties it, so each case sees only its own commands.
        EXPECT_EQ(TakeTraceText(), "") << c.Name << ": nothing submitted";
        if (c.Message)
            EXPECT_TRUE(log.Contains(std::string(c.Message) + c.Path + "\n")) << c.Name << "\n" << log.Text();
        else
            EXPECT_FALSE(log.Contains("error")) << c.Name << "\n" << log.Text();
    }

    Renderer::GetConfig().ComputeEnvironmentMaps = true;
    Renderer::GetConfig().EnvironmentMapResolution = 16;
    TempFile hdr(WriteConstantHdr("EnvironmentMapsSmall", 16, 8));
    LogCapture log;
    Renderer::CreateEnvironmentMap(hdr.String());
    const std::string trace = TakeTraceText();
    EXPECT_TRUE(log.Contains("warning: [Renderer] Environment map resolution 16 is below 32; the maps stay empty")) << log.Text();
    // 16 / 32 rounds down to 0 groups, so the conversion writes nothing, while the filter still
    // dispatches once for each of mips 1 to 4.
    EXPECT_EQ(PrefixedLines(PassSection(trace, "EquirectToCubeMap"), "dispatch "), std::vector<std::string>{"dispatch 0 0 6"});
    EXPECT_EQ(PrefixedLines(PassSection(trace, "EnvironmentMipFilter"), "dispatch ").size(), 4u) << "one group per mip still";
}

TEST_F(EnvironmentMapsTest, SkyPushesItsThreeParametersInOrder)
{
    LogCapture log;
    Ref<TextureCube> sky = Renderer::CreatePreethamSky(2.0f, 0.0f, 0.5f);
    const std::string section = PassSection(TakeTraceText(), "PreethamSky");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->GetSpecification().DebugName, "PreethamSky");
    EXPECT_EQ(sky->GetTexture()->getDesc().mipLevels, 7u);
    // Three floats make 12 bytes: 2.0 is 0x40000000, 0.0 is 0x0 and 0.5 is 0x3f000000. Distinct
    // values reveal swapped parameters.
    EXPECT_EQ(PrefixedLines(section, "setPushConstants"), std::vector<std::string>{"setPushConstants 12 {0x40000000,0x0,0x3f000000}"}) << section;
    EXPECT_EQ(PrefixedLines(section, "dispatch "), std::vector<std::string>{"dispatch 2 2 6"}) << section;
    EXPECT_FALSE(log.Contains("SetInput")) << log.Text();
}

// Invalidate follows creation so that the image has a texture to clear, copy and read.
Ref<Image2D> MakeImage(const std::string& name, uint32_t width, uint32_t height, ImageFormat format)
{
    ImageSpecification specification;
    specification.DebugName = name;
    specification.Format = format;
    specification.Usage = ImageUsage::Attachment;
    specification.Width = width;
    specification.Height = height;
    Ref<Image2D> image = Ref<Image2D>::Create(specification);
    image->Invalidate();
    return image;
}

TEST_F(EnvironmentMapsTest, CopyImageCopiesEqualImagesAndRefusesOthersNamingBoth)
{
    Ref<RenderCommandBuffer> commandBuffer = RenderCommandBuffer::Create(1, "Copy");
    Ref<Image2D> source = MakeImage("DOF-Result", 8, 4, ImageFormat::RGBA);
    Ref<Image2D> target = MakeImage("Composite", 8, 4, ImageFormat::RGBA);
    // Each of these differs from the source in one respect, the first in width and the second in
    // format, so each check is tested alone.
    const Ref<Image2D> others[] = {MakeImage("Narrow", 4, 4, ImageFormat::RGBA), MakeImage("Halves", 8, 4, ImageFormat::RGBA16F)};
    // Drops whatever creating the images recorded.
    TakeTraceText();
    LogCapture log;
    commandBuffer->Begin();
    Renderer::ClearImage(commandBuffer, source, {0.25f, 0.5f, 1.0f, 1.0f});
    Renderer::CopyImage(commandBuffer, source, target);
    for (const Ref<Image2D>& other : others)
        Renderer::CopyImage(commandBuffer, source, other);
    commandBuffer->End();
    commandBuffer->Submit();
    const std::string trace = TakeTraceText();
    // Three copies are requested but exactly one may reach the trace.
    EXPECT_EQ(PrefixedLines(trace, "copyTexture"), std::vector<std::string>{"copyTexture 'DOF-Result' mip 0 slice 0 to 'Composite'"}) << trace;
    for (const char* other : {"'Narrow' (4 x 4", "'Halves' (8 x 4, RGBA16F,"})
        EXPECT_TRUE(log.Contains(fmt::format("error: [Renderer] CopyImage: 'DOF-Result' (8 x 4, RGBA, 1 layers, 1 mips) and {}", other)))
            << log.Text();
    EXPECT_EQ(log.Count("nothing copied"), 2u) << log.Text();
    const std::vector<uint8_t> cleared = ReadTextureLayer(Renderer::GetDevice(), source->GetTexture());
    // Guards the comparison below: if the clear had written nothing, two textures full of zeros
    // would compare equal.
    EXPECT_NE(std::count(cleared.begin(), cleared.end(), uint8_t(0)), std::ptrdiff_t(cleared.size()));
    EXPECT_EQ(ReadTextureLayer(Renderer::GetDevice(), target->GetTexture()), cleared);
}

} // namespace
} // namespace Tovin::Testing
