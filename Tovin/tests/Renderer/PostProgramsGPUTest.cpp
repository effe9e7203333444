#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/packing.hpp>

#include "Renderer/ShaderPackGpuFixture.h"
#include "Tovin/Renderer/SceneRenderer/FrameData.h"
#include "Tovin/Renderer/SceneRenderer/SMAATables.h"
#include "Tovin/RHI/Pipeline.h"

namespace Tovin::Testing {
namespace {

// The screen-space and post-processing compute programs, each dispatched alone over small known images on
// lavapipe (any validation report fails the test).
class PostProgramsGPUTest : public ShaderPackGpuTest {
protected:
    // Binds `items` to the program's set `set` (the other sets empty), pushes `push` and dispatches.
    void Dispatch(const char* path, uint32_t set, const rhi::BindingSetDesc& items, const void* push, size_t pushSize,
                  glm::uvec2 groups)
    {
        Ref<VulkanShader> shader = Load(path);
        ASSERT_TRUE(shader) << path;
        const auto& layouts = shader->GetBindingLayouts();
        ASSERT_GT(layouts.size(), set) << path;
        std::vector<rhi::BindingSetHandle> sets;
        for (uint32_t i = 0; i < layouts.size(); i++)
            sets.push_back(m_Device->createBindingSet(i == set ? items : rhi::BindingSetDesc(), layouts[i]));
        rhi::ComputePipelineDesc desc;
        desc.CS = shader->GetShaderHandle();
        for (const rhi::BindingLayoutHandle& layout : layouts)
            desc.bindingLayouts.push_back(layout);
        rhi::ComputePipelineHandle pipeline = m_Device->createComputePipeline(desc);
        ASSERT_TRUE(pipeline) << path;
        Run([&](rhi::ICommandList* list) {
            rhi::ComputeState state;
            state.pipeline = pipeline;
            for (const rhi::BindingSetHandle& handle : sets)
                state.bindings.push_back(handle);
            list->setComputeState(state);
            if (pushSize)
                list->setPushConstants(push, pushSize);
            list->dispatch(groups.x, groups.y);
        });
    }

    rhi::TextureHandle Upload(rhi::Format format, uint32_t width, uint32_t height, const void* texels, uint32_t mips = 1,
                              bool uav = false)
    {
        rhi::TextureHandle texture = MakeTexture(format, width, height, "Input", false, uav, mips);
        if (texels)
            Run([&](rhi::ICommandList* list) { list->writeTexture(texture, 0, 0, texels, 0); });
        return texture;
    }

    // The texels of a mip, tight, as T.
    template <typename T>
    std::vector<T> Texels(rhi::ITexture* texture, uint32_t mip, uint32_t width, uint32_t height, uint32_t perTexel)
    {
        const std::vector<uint8_t> bytes = ReadBack(texture, mip);
        const size_t pitch = bytes.size() / height;
        std::vector<T> result;
        for (uint32_t y = 0; y < height; y++) {
            const T* row = reinterpret_cast<const T*>(bytes.data() + y * pitch);
            result.insert(result.end(), row, row + width * perTexel);
        }
        return result;
    }

    static std::vector<uint16_t> Rgba16(const std::vector<glm::vec4>& colors)
    {
        std::vector<uint16_t> halves;
        for (const glm::vec4& color : colors)
            for (int c = 0; c < 4; c++)
                halves.push_back(glm::packHalf1x16(color[c]));
        return halves;
    }

    static float Half(uint16_t bits) { return glm::unpackHalf1x16(bits); }
};

// HZB keeps the depth nearest the camera (the largest reversed depth) per cell: mip 0 copies the pre-pass depth,
// repeating its last row and column out to the power-of-two size, each coarser mip the maximum of four; the second
// dispatch reads mip 3 and writes mip 4, the last, while the views past it repeat it and must stay untouched. The
// first dispatch's own program and the general one with the first-pass flag build the same mips.
TEST_F(PostProgramsGPUTest, HierarchicalDepthKeepsTheNearestDepthOfEachCell)
{
    const uint32_t w = 12, h = 6, size = 16;
    std::vector<float> depth(w * h);
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++)
            depth[y * w + x] = 0.01f * float((x * 7 + y * 3) % 11);
    depth[5 * w + 2] = 0.9f; // the nearest texel
    rhi::TextureHandle source = Upload(rhi::Format::R32_FLOAT, w, h, depth.data());

    struct Params {
        glm::vec2 SourceScale, MaxUV, InvSourceMipSize;
        uint32_t FirstMip, IsFirstPass;
    };
    static_assert(sizeof(Params) == 32);
    for (const char* firstProgram : { "Resources/Shaders/HZB-FirstPass.glsl", "Resources/Shaders/HZB.glsl" }) {
        SCOPED_TRACE(firstProgram);
        rhi::TextureHandle hzb = MakeTexture(rhi::Format::R32_FLOAT, size, size, "HierarchicalZ", false, true, 5);
        auto outputs = [&](rhi::BindingSetDesc& desc, uint32_t first) {
            for (uint32_t e = 0; e < 4; e++) {
                rhi::BindingSetItem item =
                    rhi::BindingSetItem::Texture_UAV(1, hzb, rhi::Format::UNKNOWN, { std::min(first + e, 4u), 1, 0, 1 });
                item.arrayElement = e;
                desc.addItem(item);
            }
        };
        rhi::BindingSetDesc first;
        first.addItem(rhi::BindingSetItem::Texture_SRV(0, source));
        outputs(first, 0);
        const Params firstParams { { 1.0f / w, 1.0f / h }, { (w - 0.5f) / w, (h - 0.5f) / h }, { 1.0f / size, 1.0f / size }, 0, 1 };
        Dispatch(firstProgram, 0, first, &firstParams, sizeof(firstParams), { 2, 2 });
        // Mip 4 before the second dispatch: it is first written with a marker that the pass must overwrite.
        rhi::BindingSetDesc second;
        second.addItem(rhi::BindingSetItem::Texture_SRV(0, hzb, rhi::Format::UNKNOWN, { 0, 4, 0, 1 }));
        outputs(second, 4);
        const Params secondParams { { 1.0f, 1.0f }, { 1, 1 }, { 0.5f, 0.5f }, 4, 0 };
        Dispatch("Resources/Shaders/HZB.glsl", 0, second, &secondParams, sizeof(secondParams), { 1, 1 });

        std::vector<std::vector<float>> mips;
        for (uint32_t mip = 0; mip < 5; mip++)
            mips.push_back(Texels<float>(hzb, mip, size >> mip, size >> mip, 1));
        for (uint32_t y = 0; y < size; y++)
            for (uint32_t x = 0; x < size; x++)
                ASSERT_EQ(mips[0][y * size + x], depth[std::min(y, h - 1) * w + std::min(x, w - 1)]) << x << "," << y;
        for (uint32_t mip = 1; mip < 5; mip++) {
            const uint32_t s = size >> mip, fine = s * 2;
            for (uint32_t y = 0; y < s; y++)
                for (uint32_t x = 0; x < s; x++) {
                    const std::vector<float>& f = mips[mip - 1];
                    const float expected = std::max({ f[2 * y * fine + 2 * x], f[2 * y * fine + 2 * x + 1], f[(2 * y + 1) * fine + 2 * x],
                                                      f[(2 * y + 1) * fine + 2 * x + 1] });
                    ASSERT_EQ(mips[mip][y * s + x], expected) << "mip " << mip << " " << x << "," << y;
                }
        }
        EXPECT_EQ(mips[4][0], 0.9f);
    }
}

// The prefilter passes only what exceeds the threshold, through the soft knee; a zero knee is a hard threshold
// (no division by it). Below the threshold nothing is left.
TEST_F(PostProgramsGPUTest, BloomPrefilterKeepsOnlyWhatPassesTheThreshold)
{
    struct Case {
        float Value, Knee, Expected;
    };
    const Case cases[] = {
        { 0.5f, 0.1f, 0.0f },           // below the knee
        { 0.95f, 0.1f, 0.00625f },      // in the knee: 0.25 / knee x (0.95 - 0.9)^2
        { 3.0f, 0.1f, 2.0f },           // past it: value - threshold
        { 3.0f, 0.0f, 2.0f },           // no knee
        { 0.99f, 0.0f, 0.0f },
    };
    const uint32_t w = 16, h = 16, out = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.Value << " knee " << c.Knee);
        const std::vector<uint16_t> scene = Rgba16(std::vector<glm::vec4>(w * h, glm::vec4(c.Value, c.Value * 0.5f, 0.0f, 1.0f)));
        rhi::TextureHandle color = Upload(rhi::Format::RGBA16_FLOAT, w, h, scene.data());
        rhi::TextureHandle white = Upload(rhi::Format::RGBA16_FLOAT, 1, 1, Rgba16({ glm::vec4(1.0f) }).data());
        rhi::TextureHandle bloom = MakeTexture(rhi::Format::RGBA16_FLOAT, out, out, "BloomCompute-0", false, true);
        struct {
            float Threshold, ThresholdMinusKnee, DoubleKnee, QuarterOverKnee, UpsampleWidth, UpsampleHeight, Unused0, Unused1, LOD;
            uint32_t Mode;
        } params { 1.0f, 1.0f - c.Knee, 2.0f * c.Knee, c.Knee > 0.0f ? 0.25f / c.Knee : INFINITY, 0, 0, 0, 0, 0, 0 };
        static_assert(sizeof(params) == 40);
        Dispatch("Resources/Shaders/PostProcessing/Bloom.glsl", 0,
                 rhi::BindingSetDesc()
                     .addItem(rhi::BindingSetItem::Texture_UAV(0, bloom))
                     .addItem(rhi::BindingSetItem::Texture_SRV(1, color))
                     .addItem(rhi::BindingSetItem::Texture_SRV(2, white)),
                 &params, sizeof(params), { out / 4, out / 4 });
        const std::vector<uint16_t> texels = Texels<uint16_t>(bloom, 0, out, out, 4);
        for (uint32_t i = 0; i < out * out; i++) {
            ASSERT_NEAR(Half(texels[i * 4]), c.Expected, 0.002f + c.Expected * 0.002f) << i;
            ASSERT_NEAR(Half(texels[i * 4 + 1]), c.Expected * 0.5f, 0.002f + c.Expected * 0.002f) << i;
        }
    }
}

// The bloom chain's filters as one output at a time reads them: bilinear taps at whole-texel offsets from the
// output's centre over the source, each of its four texels clamped to the source's edge.
struct BloomSource {
    int Width = 0, Height = 0;
    std::vector<glm::vec3> Texels;

    glm::vec3 At(int x, int y) const { return Texels[std::clamp(y, 0, Height - 1) * Width + std::clamp(x, 0, Width - 1)]; }

    glm::vec3 Tap(glm::vec2 uv, float ox, float oy) const
    {
        const glm::vec2 position = uv * glm::vec2(Width, Height) - 0.5f + glm::vec2(ox, oy);
        const glm::ivec2 base = glm::ivec2(glm::floor(position));
        const glm::vec2 f = position - glm::vec2(base);
        return glm::mix(glm::mix(At(base.x, base.y), At(base.x + 1, base.y), f.x),
                        glm::mix(At(base.x, base.y + 1), At(base.x + 1, base.y + 1), f.x), f.y);
    }

    // The 13 taps: the four inner ones weighted 1/8, the centre 1/8, the other eight 1/32 or 1/16.
    glm::vec3 Downsample(glm::vec2 uv) const
    {
        glm::vec3 sum(0.0f);
        for (int y = -2; y <= 2; y++)
            for (int x = -2; x <= 2; x++) {
                const bool odd = (x & 1) != 0 && (y & 1) != 0, even = (x & 1) == 0 && (y & 1) == 0;
                if (odd)
                    sum += Tap(uv, float(x), float(y)) * 0.125f;
                else if (even)
                    sum += Tap(uv, float(x), float(y)) * (float((x == 0 ? 2 : 1) * (y == 0 ? 2 : 1)) / 32.0f);
            }
        return sum;
    }

    glm::vec3 Tent(glm::vec2 uv) const
    {
        glm::vec3 sum(0.0f);
        for (int y = -1; y <= 1; y++)
            for (int x = -1; x <= 1; x++)
                sum += Tap(uv, float(x), float(y)) * (float((x == 0 ? 2 : 1) * (y == 0 ? 2 : 1)) / 16.0f);
        return sum;
    }
};

// Each invocation of the bloom programs writes a block of texels from the source texels under all of them: the
// downsample (a halving, an odd mip's halving, near a halving as from the scene colour, the blur at equal size)
// and the upsample (an exact doubling and an odd one) agree with their taps read one output at a time, on blocks
// the output's edge cuts and where the taps' texels are clamped to the source's edge.
TEST_F(PostProgramsGPUTest, BloomFiltersWriteWhatTheirTapsReadForEveryTexelOfABlock)
{
    struct Case {
        const char* Program;
        uint32_t Mode;
        glm::ivec2 Source, Output; // for the upsample, Source is the coarser mip
    };
    const char* down = "Bloom.glsl";
    const Case cases[] = {
        { down, 1, { 20, 12 }, { 10, 6 } }, { down, 1, { 15, 9 }, { 7, 4 } }, { down, 1, { 26, 14 }, { 14, 8 } },
        { down, 0, { 38, 22 }, { 20, 12 } }, { "BloomBlur.glsl", 1, { 10, 6 }, { 10, 6 } },
        { "BloomUpsample.glsl", 3, { 5, 3 }, { 10, 6 } }, { "BloomUpsample.glsl", 3, { 4, 3 }, { 9, 7 } },
    };
    auto source = [](glm::ivec2 size, uint32_t seed) {
        BloomSource image { size.x, size.y, {} };
        for (int i = 0; i < size.x * size.y; i++) {
            const uint32_t h = (uint32_t(i) + seed) * 2654435761u;
            image.Texels.push_back(glm::vec3(float(h % 97), float((h >> 8) % 89), float((h >> 16) % 83)) / 20.0f);
        }
        return image;
    };
    auto upload = [&](const BloomSource& image) {
        std::vector<glm::vec4> texels;
        for (const glm::vec3& texel : image.Texels)
            texels.push_back(glm::vec4(texel, 1.0f));
        return Upload(rhi::Format::RGBA16_FLOAT, uint32_t(image.Width), uint32_t(image.Height), Rgba16(texels).data());
    };
    auto rounded = [](BloomSource image) { // as the half-float images hold it
        for (glm::vec3& texel : image.Texels)
            texel = glm::unpackHalf4x16(glm::packHalf4x16(glm::vec4(texel, 0.0f)));
        return image;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Program << " mode " << c.Mode << " " << c.Source.x << "x" << c.Source.y << " to " << c.Output.x << "x"
                                        << c.Output.y);
        const BloomSource coarse = rounded(source(c.Source, 1)), fine = rounded(source(c.Output, 7));
        const bool up = c.Mode >= 2;
        rhi::TextureHandle texture = upload(up ? fine : coarse), bloom = upload(coarse);
        rhi::TextureHandle output = MakeTexture(rhi::Format::RGBA16_FLOAT, uint32_t(c.Output.x), uint32_t(c.Output.y), "BloomCompute-1", false, true);
        struct {
            float Threshold, ThresholdMinusKnee, DoubleKnee, QuarterOverKnee, UpsampleWidth, UpsampleHeight, Unused0, Unused1, LOD;
            uint32_t Mode;
        } params { 0.0f, 0.0f, 0.0f, 0.0f, float(c.Source.x), float(c.Source.y), 0, 0, 0, c.Mode };
        Dispatch((std::string("Resources/Shaders/PostProcessing/") + c.Program).c_str(), 0,
                 rhi::BindingSetDesc()
                     .addItem(rhi::BindingSetItem::Texture_UAV(0, output))
                     .addItem(rhi::BindingSetItem::Texture_SRV(1, texture))
                     .addItem(rhi::BindingSetItem::Texture_SRV(2, bloom)),
                 &params, sizeof(params), { 1, 1 });
        const std::vector<uint16_t> texels = Texels<uint16_t>(output, 0, uint32_t(c.Output.x), uint32_t(c.Output.y), 4);
        for (int y = 0; y < c.Output.y; y++)
            for (int x = 0; x < c.Output.x; x++) {
                const glm::vec2 uv = (glm::vec2(x, y) + 0.5f) / glm::vec2(c.Output);
                // A zero threshold passes everything through the prefilter.
                const glm::vec3 expected = up ? 0.5f * (fine.Tap(uv, 0.0f, 0.0f) + coarse.Tent(uv)) : coarse.Downsample(uv);
                for (int channel = 0; channel < 3; channel++)
                    ASSERT_NEAR(Half(texels[size_t(y * c.Output.x + x) * 4 + size_t(channel)]), expected[channel],
                                0.002f + 0.002f * expected[channel])
                        << x << "," << y << " channel " << channel;
            }
    }
}

// One group runs the chain's last levels: with five mips the halving and blur of mips M - 4 and M - 3 and the first
// upsample (mip M - 4), with six or more those of mips M - 5 to M - 3 and the upsamples of mips M - 4 and M - 5.
// Over a 150-texel-wide mip 0 the halvings are odd and the tail's first level (mip 1) is 75 texels wide, three times
// what the group's row of blocks spans; each mip it writes agrees with the filters read one output at a time over
// the mip it read (as read back), and the upsample chain's other mips stay unwritten.
TEST_F(PostProgramsGPUTest, BloomTailWritesEachOfItsMipsAsTheLevelProgramsWould)
{
    struct Tail {
        const char* Program;
        uint32_t Levels;
        glm::ivec2 Size0;
    };
    for (const Tail& tail : { Tail { "BloomTail.glsl", 2, { 150, 20 } }, Tail { "BloomTail3.glsl", 3, { 150, 40 } } }) {
        SCOPED_TRACE(tail.Program);
        const glm::ivec2 size0 = tail.Size0;
        const uint32_t levels = tail.Levels, mips = levels + 3;
        BloomSource source { size0.x, size0.y, {} };
        for (int i = 0; i < size0.x * size0.y; i++) {
            const uint32_t h = uint32_t(i) * 2654435761u;
            source.Texels.push_back(glm::vec3(float(h % 97), float((h >> 8) % 89), float((h >> 16) % 83)) / 20.0f);
        }
        std::vector<glm::vec4> texels;
        for (const glm::vec3& texel : source.Texels)
            texels.push_back(glm::vec4(texel, 1.0f));
        const rhi::Format format = rhi::Format::RGBA16_FLOAT;
        rhi::TextureHandle down = Upload(format, uint32_t(size0.x), uint32_t(size0.y), Rgba16(texels).data(), mips, true);
        rhi::TextureHandle half = MakeTexture(format, uint32_t(size0.x), uint32_t(size0.y), "BloomCompute-1", false, true, mips);
        rhi::TextureHandle up = MakeTexture(format, uint32_t(size0.x), uint32_t(size0.y), "BloomCompute-2", false, true, mips);
        Run([&](rhi::ICommandList* list) { list->clearTextureFloat(up, { 0, mips, 0, 1 }, rhi::Color { -1.0f, -1.0f, -1.0f, -1.0f }); });
        // The tail's levels are mips 1 to `levels`; it reads mip 0 and writes the upsample chain's mips 1 to levels - 1.
        rhi::BindingSetDesc items;
        items.addItem(rhi::BindingSetItem::Texture_SRV(1, down, format, { 0, 1, 0, 1 }));
        for (uint32_t k = 0; k < levels; k++)
            for (const auto& [slot, texture] : { std::pair<uint32_t, rhi::ITexture*> { 0, down }, { 2, half } }) {
                rhi::BindingSetItem item = rhi::BindingSetItem::Texture_UAV(slot, texture, format, { 1 + k, 1, 0, 1 });
                item.arrayElement = k;
                items.addItem(item);
            }
        for (uint32_t k = 0; k + 1 < levels; k++) {
            rhi::BindingSetItem item = rhi::BindingSetItem::Texture_UAV(3, up, format, { 1 + k, 1, 0, 1 });
            item.arrayElement = k;
            items.addItem(item);
        }
        Dispatch((std::string("Resources/Shaders/PostProcessing/") + tail.Program).c_str(), 0, items, nullptr, 0, { 1, 1 });

        auto readBack = [&](rhi::ITexture* texture, uint32_t mip) {
            const glm::ivec2 size = glm::max(size0 >> int(mip), glm::ivec2(1));
            const std::vector<uint16_t> halves = Texels<uint16_t>(texture, mip, uint32_t(size.x), uint32_t(size.y), 4);
            BloomSource image { size.x, size.y, {} };
            for (size_t i = 0; i < halves.size(); i += 4)
                image.Texels.push_back({ Half(halves[i]), Half(halves[i + 1]), Half(halves[i + 2]) });
            return image;
        };
        // Each written mip against its filter over what it read: a halving or blur (the 13 taps at equal size), or
        // the mean of the downsample chain's texel and the tent of the coarser mip (the downsample chain's last level
        // for the first upsample, the upsample chain's mip above for the next).
        struct Step {
            std::string Name;
            rhi::ITexture* Output;
            uint32_t Mip;
            std::function<glm::vec3(glm::vec2)> Expected;
        };
        std::vector<BloomSource> downs, halves, ups;
        for (uint32_t mip = 0; mip <= levels; mip++) {
            downs.push_back(readBack(down, mip));
            halves.push_back(readBack(half, mip));
            ups.push_back(readBack(up, mip));
        }
        std::vector<Step> steps;
        for (uint32_t mip = 1; mip <= levels; mip++) {
            const std::string level = std::to_string(mip);
            steps.push_back({ "halving " + level, half, mip, [&, mip](glm::vec2 uv) { return downs[mip - 1].Downsample(uv); } });
            steps.push_back({ "blur " + level, down, mip, [&, mip](glm::vec2 uv) { return halves[mip].Downsample(uv); } });
        }
        for (uint32_t mip = levels - 1; mip >= 1; mip--) {
            const BloomSource* coarser = mip == levels - 1 ? &downs[mip + 1] : &ups[mip + 1];
            steps.push_back({ "upsample " + std::to_string(mip), up, mip,
                              [&, mip, coarser](glm::vec2 uv) { return 0.5f * (downs[mip].Tap(uv, 0.0f, 0.0f) + coarser->Tent(uv)); } });
        }
        for (const Step& step : steps) {
            SCOPED_TRACE(step.Name);
            const BloomSource written = readBack(step.Output, step.Mip);
            for (int y = 0; y < written.Height; y++)
                for (int x = 0; x < written.Width; x++) {
                    const glm::vec3 expected = step.Expected((glm::vec2(x, y) + 0.5f) / glm::vec2(written.Width, written.Height));
                    for (int channel = 0; channel < 3; channel++)
                        ASSERT_NEAR(written.At(x, y)[channel], expected[channel], 0.002f + 0.002f * expected[channel])
                            << x << "," << y << " channel " << channel;
                }
        }
        for (uint32_t mip = 0; mip < mips; mip++)
            if (mip == 0 || mip >= levels)
                for (const glm::vec3& texel : readBack(up, mip).Texels)
                    ASSERT_EQ(texel, glm::vec3(-1.0f)) << "upsample mip " << mip << " is not the tail's";
    }
}

// The ambient-occlusion chain's first two programs over a 32 x 32 view of two walls facing the camera, the left
// half at 4.5, the right half at 5: the prefilter turns the reversed depth into view distance, mip by mip, into the
// mips at half size and into their atlas at full size; the occlusion darkens the far wall along the step (the near
// wall stands over it) and leaves the far wall away from the step and the near wall open; the edges drop across the
// step only.
TEST_F(PostProgramsGPUTest, AmbientOcclusionDarkensTheFootOfAStepOnly)
{
    const uint32_t size = 32;
    const float n = 0.1f, f = 100.0f;
    glm::mat4 projection(0.0f);
    projection[0][0] = projection[1][1] = 1.0f;
    projection[2][3] = -1.0f;
    projection[2][2] = n / (f - n);
    projection[3][2] = n * f / (f - n);
    const CameraBlock camera = ComputeCameraBlock(projection, glm::mat4(1.0f));
    const ScreenBlock screen = ComputeScreenBlock(size, size);
    auto viewDepth = [&](uint32_t x) { return x < size / 2 ? 4.5f : 5.0f; };
    std::vector<float> depth;
    std::vector<glm::vec4> normals;
    for (uint32_t y = 0; y < size; y++)
        for (uint32_t x = 0; x < size; x++) {
            const glm::vec4 clip = projection * glm::vec4(0.0f, 0.0f, -viewDepth(x), 1.0f);
            depth.push_back(clip.z / clip.w);
            normals.push_back({ 0.0f, 0.0f, 1.0f, 1.0f });
        }
    std::vector<uint32_t> lut(64 * 64);
    for (uint16_t y = 0; y < 64; y++)
        for (uint16_t x = 0; x < 64; x++)
            lut[y * 64 + x] = Renderer::HilbertIndex(x, y);

    auto buffer = [&](const void* data, size_t bytes, const char* name) {
        rhi::BufferDesc desc;
        desc.byteSize = bytes;
        desc.debugName = name;
        desc.isConstantBuffer = true;
        rhi::BufferHandle handle = m_Device->createBuffer(desc);
        Run([&](rhi::ICommandList* list) { list->writeBuffer(handle, data, bytes); });
        return handle;
    };
    rhi::BufferHandle cameraBuffer = buffer(&camera, sizeof(camera), "Camera");
    rhi::BufferHandle screenBuffer = buffer(&screen, sizeof(screen), "ScreenData");
    rhi::TextureHandle source = Upload(rhi::Format::R32_FLOAT, size, size, depth.data());
    rhi::TextureHandle working = MakeTexture(rhi::Format::R32_FLOAT, size, size, "GTAO-PreFilteredDepths", false, true, 5);
    rhi::TextureHandle hilbert = Upload(rhi::Format::R32_UINT, 64, 64, lut.data(), 1, true);
    rhi::TextureHandle normalImage = Upload(rhi::Format::RGBA16_FLOAT, size, size, Rgba16(normals).data(), 1, true);
    rhi::TextureHandle ao = MakeTexture(rhi::Format::R8_UINT, size, size, "GTAO", false, true);
    rhi::TextureHandle edges = MakeTexture(rhi::Format::R8_UNORM, size, size, "GTAO-Edges", false, true);
    rhi::SamplerHandle point = m_Device->createSampler(rhi::SamplerDesc().setAllFilters(false));

    // The half-size program writes the mips; the full-size one their atlas alone, mip 0 at the origin and mips 1 to 4
    // one under another to its right, which the search then reads.
    const uint32_t atlasWidth = size + size / 2;
    rhi::TextureHandle atlas = MakeTexture(rhi::Format::R32_FLOAT, atlasWidth, size, "GTAO-DepthAtlas", false, true);
    const struct {
        glm::vec2 DepthLinearize, InvFullSize;
        float EffectRadius, RadiusMultiplier, EffectFalloffRange;
    } prefilterParams { camera.DepthLinearize, screen.InvFullSize, 2.0f, 1.46f, 0.62f };
    static_assert(sizeof(prefilterParams) == 28);
    for (const bool full : { false, true }) {
        rhi::BindingSetDesc prefilter;
        prefilter.addItem(rhi::BindingSetItem::Texture_SRV(0, source));
        prefilter.addItem(rhi::BindingSetItem::Sampler(2, point));
        if (full)
            prefilter.addItem(rhi::BindingSetItem::Texture_UAV(1, atlas));
        else
            for (uint32_t mip = 0; mip < 5; mip++) {
                rhi::BindingSetItem item = rhi::BindingSetItem::Texture_UAV(1, working, rhi::Format::UNKNOWN, { mip, 1, 0, 1 });
                item.arrayElement = mip;
                prefilter.addItem(item);
            }
        Dispatch(full ? "Resources/Shaders/PostProcessing/GTAO-PrefilterDepths-Atlas.glsl"
                      : "Resources/Shaders/PostProcessing/GTAO-PrefilterDepths.glsl",
                 0, prefilter, &prefilterParams, sizeof(prefilterParams), { 2, 2 });
        const std::vector<float> atlasTexels = full ? Texels<float>(atlas, 0, atlasWidth, size, 1) : std::vector<float>();
        for (uint32_t mip : { 0u, 1u, 4u }) {
            const uint32_t s = size >> mip;
            // Mip j > 0 starts at x = size, below mips 1 to j - 1.
            const uint32_t originX = mip == 0 ? 0 : size, originY = mip <= 1 ? 0 : size - (size >> (mip - 1));
            const std::vector<float> distances = full ? std::vector<float>() : Texels<float>(working, mip, s, s, 1);
            for (uint32_t y : { 0u, s - 1 })
                for (uint32_t x = 0; x < s; x++) {
                    const float distance = full ? atlasTexels[(originY + y) * atlasWidth + originX + x] : distances[y * s + x];
                    ASSERT_NEAR(distance, viewDepth(x << mip), 0.05f) << (full ? "atlas" : "mips") << " mip " << mip << " x " << x;
                }
        }
    }

    struct {
        glm::vec2 ViewPixelScale { 0.0f };
        float EffectRadius = 2.0f, EffectFalloffRange = 0.62f, RadiusMultiplier = 1.46f, FinalValuePower = 2.2f;
        float DenoiseBlurBeta = 1.2f;
        uint32_t HalfRes = 0;
        float SampleDistributionPower = 2.0f, ThinOccluderCompensation = 0.0f, DepthMIPSamplingOffset = 3.3f;
        int32_t NoiseIndex = 0;
        float ShadowTolerance = 1.0f;
        uint32_t Quality = 3;
        float FarPlane = 100.0f, Blend = 0.5f;
        uint32_t Flag = 0, Padding[3] = {};
    } constants;
    static_assert(sizeof(constants) == 80);
    Dispatch("Resources/Shaders/PostProcessing/GTAO.hlsl", 1,
             rhi::BindingSetDesc()
                 .addItem(rhi::BindingSetItem::ConstantBuffer(0, cameraBuffer))
                 .addItem(rhi::BindingSetItem::ConstantBuffer(1, screenBuffer))
                 .addItem(rhi::BindingSetItem::Texture_SRV(16, working))
                 .addItem(rhi::BindingSetItem::Texture_UAV(17, hilbert))
                 .addItem(rhi::BindingSetItem::Texture_UAV(18, normalImage))
                 .addItem(rhi::BindingSetItem::Texture_UAV(19, ao))
                 .addItem(rhi::BindingSetItem::Texture_UAV(20, edges))
                 .addItem(rhi::BindingSetItem::Sampler(21, point))
                 .addItem(rhi::BindingSetItem::Texture_UAV(22, atlas)),
             &constants, sizeof(constants), { 2, 2 });
    const std::vector<uint8_t> terms = Texels<uint8_t>(ao, 0, size, size, 1);
    const std::vector<uint8_t> packedEdges = Texels<uint8_t>(edges, 0, size, size, 1);
    auto visibility = [&](uint32_t x) {
        float sum = 0.0f;
        for (uint32_t y = 8; y < 24; y++)
            sum += std::min(float(terms[y * size + x]) / 255.0f * 1.5f, 1.0f); // the working term, 0 to 1.5
        return sum / 16.0f;
    };
    EXPECT_GT(visibility(28), 0.9f) << "the far wall away from the step";
    EXPECT_GT(visibility(12), 0.9f) << "the near wall";
    EXPECT_LT(visibility(17), visibility(28) - 0.05f) << "at the foot of the step";
    EXPECT_LT(visibility(17), visibility(12) - 0.05f);
    for (uint32_t x : { 4u, 15u, 16u, 27u })
        EXPECT_EQ(packedEdges[16 * size + x] == 255, x != 15 && x != 16) << x;
}

// One denoise pass over a 70 x 37 term and edges image of arbitrary bytes (sizes that fill neither the blocks an
// invocation slides over nor the groups) against the 3 x 3 edge-weighted blur worked out here: every pixel, the
// image's borders and the places where one invocation's block meets the next, within one step of the byte. Both
// term formats: RED8UI, and RED32UI (bent normals), whose term is the low byte under arbitrary upper bits.
TEST_F(PostProgramsGPUTest, DenoiseBlursEachPixelByItsOwnNeighbourhood)
{
    const int w = 70, h = 37;
    std::vector<uint8_t> terms(w * h), edges(w * h);
    uint32_t state = 12345;
    auto next = [&] { return (state = state * 1664525u + 1013904223u) >> 24; };
    for (int i = 0; i < w * h; i++) {
        terms[i] = uint8_t(next());
        edges[i] = uint8_t(next());
    }
    auto term = [&](int x, int y) { return float(terms[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)]) / 255.0f * 1.5f; };
    // Left, right, top, bottom, 0 past the border.
    auto edge = [&](int x, int y, int side) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0.0f;
        return float((edges[y * w + x] >> (6 - 2 * side)) & 3u) / 3.0f;
    };
    const struct {
        const char* Program;
        rhi::Format Format;
    } programs[] = { { "Resources/Shaders/PostProcessing/GTAO-Denoise.glsl", rhi::Format::R8_UINT },
                     { "Resources/Shaders/PostProcessing/GTAO-Denoise-BentNormals.glsl", rhi::Format::R32_UINT } };
    std::vector<uint32_t> wideTerms(w * h);
    for (int i = 0; i < w * h; i++)
        wideTerms[i] = terms[i] | next() << 8 | next() << 16 | next() << 24;
    for (const auto& program : programs) {
        for (const uint32_t finalPass : { 0u, 1u }) {
            SCOPED_TRACE(testing::Message() << program.Program << ", final pass " << finalPass);
            const bool wide = program.Format == rhi::Format::R32_UINT;
            const struct {
                float DenoiseBlurBeta;
                uint32_t HalfRes, FinalPass;
            } params { 1.2f, 0, finalPass };
            static_assert(sizeof(params) == 12);
            const ScreenBlock screen = ComputeScreenBlock(w, h);
            rhi::BufferDesc desc;
            desc.byteSize = sizeof(screen);
            desc.debugName = "ScreenData";
            desc.isConstantBuffer = true;
            rhi::BufferHandle screenBuffer = m_Device->createBuffer(desc);
            Run([&](rhi::ICommandList* list) { list->writeBuffer(screenBuffer, &screen, sizeof(screen)); });
            rhi::TextureHandle edgeImage = Upload(rhi::Format::R8_UNORM, w, h, edges.data(), 1, true);
            rhi::TextureHandle termImage =
                Upload(program.Format, w, h, wide ? static_cast<const void*>(wideTerms.data()) : terms.data(), 1, true);
            rhi::TextureHandle output = MakeTexture(program.Format, w, h, "GTAO-Denoise", false, true);
            Dispatch(program.Program, 1,
                     rhi::BindingSetDesc()
                         .addItem(rhi::BindingSetItem::ConstantBuffer(1, screenBuffer))
                         .addItem(rhi::BindingSetItem::Texture_UAV(16, edgeImage))
                         .addItem(rhi::BindingSetItem::Texture_UAV(17, termImage))
                         .addItem(rhi::BindingSetItem::Texture_UAV(18, output)),
                     &params, sizeof(params), { (w + 63) / 64, (h + 31) / 32 });
            std::vector<uint32_t> result;
            if (wide)
                result = Texels<uint32_t>(output, 0, w, h, 1);
            else
                for (const uint8_t byte : Texels<uint8_t>(output, 0, w, h, 1))
                    result.push_back(byte);
            const float beta = finalPass ? 1.2f : 1.2f / 5.0f;
            int mismatches = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const float l = edge(x, y, 0) * edge(x - 1, y, 1), r = edge(x, y, 1) * edge(x + 1, y, 0);
                    const float t = edge(x, y, 2) * edge(x, y - 1, 3), b = edge(x, y, 3) * edge(x, y + 1, 2);
                    const float weights[8] = { l, r, t, b, 0.425f * l * t, 0.425f * r * t, 0.425f * l * b, 0.425f * r * b };
                    const float neighbours[8] = { term(x - 1, y),     term(x + 1, y),     term(x, y - 1),     term(x, y + 1),
                                                  term(x - 1, y - 1), term(x + 1, y - 1), term(x - 1, y + 1), term(x + 1, y + 1) };
                    float sum = term(x, y) * beta, weight = beta;
                    for (int n = 0; n < 8; n++) {
                        sum += neighbours[n] * weights[n];
                        weight += weights[n];
                    }
                    const int expected = int(std::clamp(sum / weight / 1.5f, 0.0f, 1.0f) * 255.0f + 0.5f);
                    if (std::abs(int(result[y * w + x]) - expected) > 1 && mismatches++ < 10)
                        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(result[y * w + x]) << " instead of " << expected;
                }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

// The anti-aliasing pair over a 16 x 16 black and white image with the renderer's lookup tables: the edge pass
// marks the left edge of exactly the column where a hard vertical step lies and copies the image; the blending
// pass leaves a straight edge as it is (no staircase, nothing to smooth) and turns staircases into the coverage
// of the line they stand for.
class SmaaGPUTest : public PostProgramsGPUTest {
protected:
    static constexpr uint32_t kSize = 16;

    struct Result {
        std::vector<uint8_t> Edges; // RG pairs
        std::vector<float> Copy, Output; // red of each pixel
    };

    Result Smooth(const std::function<bool(uint32_t, uint32_t)>& white)
    {
        std::vector<glm::vec4> pixels;
        for (uint32_t y = 0; y < kSize; y++)
            for (uint32_t x = 0; x < kSize; x++)
                pixels.push_back(white(x, y) ? glm::vec4(1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        const std::vector<uint16_t> halves = Rgba16(pixels);
        rhi::TextureHandle image = Upload(rhi::Format::RGBA16_FLOAT, kSize, kSize, halves.data(), 1, true);
        rhi::TextureHandle edges = MakeTexture(rhi::Format::RG8_UNORM, kSize, kSize, "SMAA-Edges", false, true);
        rhi::TextureHandle copy = MakeTexture(rhi::Format::RGBA16_FLOAT, kSize, kSize, "SMAA-TempInput", false, true);
        rhi::TextureHandle area = Upload(rhi::Format::RG8_UNORM, SMAATables::AreaWidth, SMAATables::AreaHeight, SMAATables::Area);
        rhi::TextureHandle search = Upload(rhi::Format::R8_UNORM, SMAATables::SearchWidth, SMAATables::SearchHeight, SMAATables::Search);
        const glm::vec4 size { 1.0f / kSize, 1.0f / kSize, kSize, kSize };
        struct {
            glm::vec4 Size;
            uint32_t Mode;
            float Threshold, Contrast;
        } edgeParams { size, 0, 0.1f, 2.0f };
        static_assert(sizeof(edgeParams) == 28);
        Dispatch("Resources/Shaders/PostProcessing/SMAA-EdgeDetection.glsl", 1,
                 rhi::BindingSetDesc()
                     .addItem(rhi::BindingSetItem::Texture_UAV(16, edges))
                     .addItem(rhi::BindingSetItem::Texture_SRV(17, image))
                     .addItem(rhi::BindingSetItem::Texture_UAV(18, copy)),
                 &edgeParams, sizeof(edgeParams), { 2, 2 });
        struct {
            glm::vec4 Size;
            uint32_t Mode;
            float Threshold, Rounding, Contrast;
        } blendParams { size, 0, 0.1f, 0.25f, 2.0f };
        static_assert(sizeof(blendParams) == 32);
        Dispatch("Resources/Shaders/PostProcessing/SMAA-BlendAndResolve.glsl", 1,
                 rhi::BindingSetDesc()
                     .addItem(rhi::BindingSetItem::Texture_UAV(16, image))
                     .addItem(rhi::BindingSetItem::Texture_SRV(17, copy))
                     .addItem(rhi::BindingSetItem::Texture_SRV(18, area))
                     .addItem(rhi::BindingSetItem::Texture_SRV(19, search))
                     .addItem(rhi::BindingSetItem::Texture_SRV(20, edges)),
                 &blendParams, sizeof(blendParams), { 1, 1 });
        Result result;
        result.Edges = Texels<uint8_t>(edges, 0, kSize, kSize, 2);
        const std::vector<uint16_t> copied = Texels<uint16_t>(copy, 0, kSize, kSize, 4);
        const std::vector<uint16_t> output = Texels<uint16_t>(image, 0, kSize, kSize, 4);
        for (uint32_t i = 0; i < kSize * kSize; i++) {
            result.Copy.push_back(Half(copied[i * 4]));
            result.Output.push_back(Half(output[i * 4]));
        }
        return result;
    }
};

TEST_F(SmaaGPUTest, FindsAHardEdgeAndLeavesItStraight)
{
    const Result r = Smooth([](uint32_t x, uint32_t) { return x >= 8; });
    for (uint32_t y = 0; y < kSize; y++)
        for (uint32_t x = 0; x < kSize; x++) {
            const uint32_t i = y * kSize + x;
            EXPECT_EQ(r.Edges[i * 2], x == 8 ? 255 : 0) << x << "," << y;
            EXPECT_EQ(r.Edges[i * 2 + 1], 0) << x << "," << y;
            EXPECT_EQ(r.Copy[i], x >= 8 ? 1.0f : 0.0f) << x << "," << y;
            EXPECT_EQ(r.Output[i], x >= 8 ? 1.0f : 0.0f) << x << "," << y;
        }
}

// Staircases of runs of 2 and 4 pixels, along rows and along columns, each the aliased form of a straight line
// through the middles of its steps: away from the runs that touch the border (whose far end the search cannot
// see) every pixel takes the share of it that the line covers, within 0.03; pixels away from the edge keep
// their value. Zero tables would leave the image as it is.
TEST_F(SmaaGPUTest, BlendsStaircasesToTheCoverageOfTheirLine)
{
    struct Case {
        uint32_t Run;
        bool AlongColumns;
    };
    for (const Case c : { Case { 4, false }, Case { 2, false }, Case { 4, true } }) {
        SCOPED_TRACE(testing::Message() << "runs of " << c.Run << (c.AlongColumns ? " along columns" : " along rows"));
        // Along rows: white below the steps y = 4 + floor(x / run); along columns the same transposed.
        auto white = [&](uint32_t x, uint32_t y) {
            const uint32_t along = c.AlongColumns ? y : x, across = c.AlongColumns ? x : y;
            return across >= 4 + along / c.Run;
        };
        // The white share of a pixel under the line across = 3.5 + along / run, by 64 samples along it.
        auto coverage = [&](uint32_t x, uint32_t y) {
            const uint32_t along = c.AlongColumns ? y : x, across = c.AlongColumns ? x : y;
            float sum = 0.0f;
            for (int i = 0; i < 64; i++) {
                const float line = 3.5f + (float(along) + (float(i) + 0.5f) / 64.0f) / float(c.Run);
                sum += std::clamp(float(across) + 1.0f - line, 0.0f, 1.0f);
            }
            return sum / 64.0f;
        };
        const Result r = Smooth(white);
        for (uint32_t y = 0; y < kSize; y++)
            for (uint32_t x = 0; x < kSize; x++) {
                const uint32_t along = c.AlongColumns ? y : x;
                if (along < c.Run || along >= kSize - c.Run)
                    continue;
                EXPECT_NEAR(r.Output[y * kSize + x], coverage(x, y), 0.03f) << x << "," << y;
            }
    }
}

// A 45-degree staircase: the diagonal search takes the black pixels beside the steps (more than the 0.125 that
// the orthogonal corner alone gives them) and leaves the rest untouched.
TEST_F(SmaaGPUTest, BlendsA45DegreeStaircaseByItsDiagonal)
{
    auto white = [](uint32_t x, uint32_t y) { return x >= y; };
    const Result r = Smooth(white);
    for (uint32_t y = 0; y < kSize; y++)
        for (uint32_t x = 0; x < kSize; x++) {
            const float value = r.Output[y * kSize + x];
            if (x == y && y > 0 && y < kSize - 1) {
                EXPECT_NEAR(value, 0.875f, 0.02f) << x << "," << y;
            } else if (x + 1 == y && y > 1 && y < kSize - 1) {
                EXPECT_GT(value, 0.25f) << x << "," << y;
                EXPECT_LT(value, 0.5f) << x << "," << y;
            } else if (x != y && x + 1 != y) {
                EXPECT_EQ(value, white(x, y) ? 1.0f : 0.0f) << x << "," << y;
            }
        }
}

// An 8 x 8 white box: each side is a run whose both ends turn inwards, so the line sags into the box; the corner
// detection keeps the box square (its border pixels stay above 0.85, where rounding the corners fully would take
// the corner pixels to about 0.57) and nothing outside the box changes.
TEST_F(SmaaGPUTest, KeepsTheCornersOfABox)
{
    auto white = [](uint32_t x, uint32_t y) { return x >= 4 && x < 12 && y >= 4 && y < 12; };
    const Result r = Smooth(white);
    for (uint32_t y = 0; y < kSize; y++)
        for (uint32_t x = 0; x < kSize; x++) {
            const float value = r.Output[y * kSize + x];
            const bool border = white(x, y) && (x == 4 || x == 11 || y == 4 || y == 11);
            if (border) {
                EXPECT_GT(value, 0.85f) << x << "," << y;
                EXPECT_LT(value, 1.0f) << x << "," << y;
            } else {
                EXPECT_EQ(value, white(x, y) ? 1.0f : 0.0f) << x << "," << y;
            }
        }
}

// The outline's flood over a 16 x 16 mask with a 2 x 2 selection at (6, 6): the seeds are the covered pixels'
// centres; a step of width w finds, for every pixel, the nearest seed among those w pixels away; the composite
// draws the ring of pixels outside the selection within its width of a seed and nothing inside it or far away.
class JumpFloodGPUTest : public PostProgramsGPUTest {
protected:
    static constexpr uint32_t kSize = 16;

    void SetUp() override
    {
        PostProgramsGPUTest::SetUp();
        if (HasFatalFailure())
            return;
        const float quad[] = { -1, -1, 0, 0, 1, 1, -1, 0, 1, 1, 1, 1, 0, 1, 0, -1, 1, 0, 0, 0 };
        const uint32_t indices[] = { 0, 1, 2, 2, 3, 0 };
        m_Quad = MakeBuffer(quad, sizeof(quad), "Quad", true, false);
        m_Indices = MakeBuffer(indices, sizeof(indices), "QuadIndices", false, true);
    }

    void TearDown() override
    {
        m_Quad = m_Indices = nullptr;
        PostProgramsGPUTest::TearDown();
    }

    rhi::TextureHandle Target(const char* name)
    {
        rhi::TextureHandle texture = MakeTexture(rhi::Format::RGBA16_FLOAT, kSize, kSize, name, true);
        Run([&](rhi::ICommandList* list) { list->clearTextureFloat(texture, rhi::AllSubresourceSet, rhi::Color { 0.f, 0.f, 0.f, 0.f }); });
        return texture;
    }

    // Draws the program's full-screen quad into `target` with `source` as u_Texture.
    void Draw(const char* path, rhi::ITexture* source, rhi::ITexture* target, const void* push = nullptr, size_t pushSize = 0)
    {
        Ref<VulkanShader> shader = Load(path);
        ASSERT_TRUE(shader) << path;
        const auto& layouts = shader->GetBindingLayouts();
        ASSERT_EQ(layouts.size(), 2u) << path;
        std::vector<rhi::BindingSetHandle> sets = {
            m_Device->createBindingSet(rhi::BindingSetDesc(), layouts[0]),
            m_Device->createBindingSet(rhi::BindingSetDesc().addItem(rhi::BindingSetItem::Texture_SRV(16, source)), layouts[1]) };
        rhi::FramebufferHandle framebuffer = m_Device->createFramebuffer(rhi::FramebufferDesc().addColorAttachment(target));
        rhi::GraphicsPipelineDesc desc;
        desc.VS = shader->GetShaderHandle(rhi::ShaderType::Vertex);
        desc.PS = shader->GetShaderHandle(rhi::ShaderType::Pixel);
        const rhi::VertexAttributeDesc attributes[] = { { "a_Position", rhi::Format::RGB32_FLOAT, 1, 0, 0, 20 },
                                                        { "a_TexCoord", rhi::Format::RG32_FLOAT, 1, 0, 12, 20 } };
        desc.inputLayout = m_Device->createInputLayout(attributes, 2, desc.VS);
        desc.renderState.depthStencilState.depthTestEnable = false;
        desc.renderState.depthStencilState.depthWriteEnable = false;
        desc.renderState.rasterState.cullMode = rhi::RasterCullMode::None;
        for (const rhi::BindingLayoutHandle& layout : layouts)
            desc.bindingLayouts.push_back(layout);
        rhi::GraphicsPipelineHandle pipeline = m_Device->createGraphicsPipeline(desc, framebuffer);
        ASSERT_TRUE(pipeline) << path;
        Run([&](rhi::ICommandList* list) {
            rhi::GraphicsState state;
            state.vertexBuffers.push_back({ m_Quad, 0, 0 });
            state.indexBuffer = { m_Indices, rhi::Format::R32_UINT, 0 };
            state.viewport.addViewportAndScissorRect(rhi::Viewport { 0, float(kSize), 0, float(kSize), 0, 1 });
            state.pipeline = pipeline;
            state.framebuffer = framebuffer;
            state.bindings = { sets[0], sets[1] };
            list->setGraphicsState(state);
            if (pushSize)
                list->setPushConstants(push, pushSize);
            list->drawIndexed({ .vertexCount = 6 });
        });
    }

    // The seeds after the init and one step of `width`: (-1, -1) where none is found.
    std::vector<glm::vec2> Flood(int width, rhi::TextureHandle* result = nullptr)
    {
        std::vector<glm::vec4> mask(kSize * kSize, glm::vec4(0.0f));
        for (uint32_t y = 6; y < 8; y++)
            for (uint32_t x = 6; x < 8; x++)
                mask[y * kSize + x] = glm::vec4(1.0f);
        rhi::TextureHandle selection = Upload(rhi::Format::RGBA16_FLOAT, kSize, kSize, Rgba16(mask).data());
        rhi::TextureHandle even = Target("Temporaries-0"), odd = Target("Temporaries-1");
        Draw("Resources/Shaders/JumpFlood_Init.glsl", selection, even);
        const struct {
            float InvWidth, InvHeight;
            int32_t StepWidth;
        } params { 1.0f / kSize, 1.0f / kSize, width };
        static_assert(sizeof(params) == 12);
        Draw("Resources/Shaders/JumpFlood_Pass.glsl", even, odd, &params, sizeof(params));
        const std::vector<uint16_t> texels = Texels<uint16_t>(odd, 0, kSize, kSize, 4);
        std::vector<glm::vec2> seeds;
        for (uint32_t i = 0; i < kSize * kSize; i++)
            seeds.push_back({ Half(texels[i * 4]), Half(texels[i * 4 + 1]) });
        if (result)
            *result = odd;
        return seeds;
    }

    rhi::BufferHandle m_Quad, m_Indices;
};

TEST_F(JumpFloodGPUTest, AStepFindsTheNearestSeedItsWidthAway)
{
    struct Case {
        int Width;
        glm::uvec2 Pixel;
        glm::vec2 Seed;
    };
    const Case cases[] = {
        { 1, { 6, 6 }, { 6.5f, 6.5f } },   // a seed keeps itself
        { 1, { 5, 6 }, { 6.5f, 6.5f } },   // next to the selection
        { 1, { 8, 8 }, { 7.5f, 7.5f } },   // diagonally
        { 1, { 4, 6 }, { -1.0f, -1.0f } }, // two away: not reached by a step of 1
        { 2, { 4, 6 }, { 6.5f, 6.5f } },
        { 2, { 9, 7 }, { 7.5f, 7.5f } },
    };
    for (const Case& c : cases) {
        const std::vector<glm::vec2> seeds = Flood(c.Width);
        const glm::vec2 seed = seeds[c.Pixel.y * kSize + c.Pixel.x];
        EXPECT_EQ(seed, c.Seed) << "width " << c.Width << " at " << c.Pixel.x << "," << c.Pixel.y;
    }
}

TEST_F(JumpFloodGPUTest, TheCompositeDrawsARingOutsideTheSelectionOnly)
{
    rhi::TextureHandle flood;
    Flood(1, &flood);
    rhi::TextureHandle image = Target("Final");
    Draw("Resources/Shaders/JumpFlood_Composite.glsl", flood, image);
    const std::vector<uint16_t> texels = Texels<uint16_t>(image, 0, kSize, kSize, 4);
    for (uint32_t y = 0; y < kSize; y++)
        for (uint32_t x = 0; x < kSize; x++) {
            const uint16_t* t = &texels[(y * kSize + x) * 4];
            const bool inside = x >= 6 && x < 8 && y >= 6 && y < 8;
            const bool ring = !inside && x >= 5 && x <= 8 && y >= 5 && y <= 8;
            if (ring) {
                EXPECT_EQ(glm::vec3(Half(t[0]), Half(t[1]), Half(t[2])), glm::vec3(1.0f, 0.5f, 0.0f)) << x << "," << y;
                EXPECT_GT(Half(t[3]), 0.5f) << x << "," << y;
            } else {
                EXPECT_EQ(Half(t[3]), 0.0f) << x << "," << y << (inside ? " inside" : " away");
            }
        }
}

} // namespace
} // namespace Tovin::Testing
