/*
 * Runs built shader programs on a real Vulkan device and compares the pixels they write with
 * values worked out on the CPU. The two mip tests fill mip 0 from Source, let Downsample dispatch
 * a compute program once, and compare mip 1 with the mean of each 2 x 2 box. The last test draws a
 * small texture through a full-screen quad and expects the same bytes back. In each test the
 * commands are recorded in a Run callback, and ReadBack fetches the result afterwards.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <glm/gtc/packing.hpp>

#include "Tovin/RHI/CommandList.h"
#include "Tovin/RHI/Pipeline.h"
#include "Tovin/Renderer/ImageFiles.h"
#include "Renderer/ShaderPackGpuFixture.h"

namespace Tovin::Testing {
namespace {

// The built programs on lavapipe, with the validation layer watching (any report fails the test).
class ShaderPackGPUTest : public ShaderPackGpuTest {
protected:
    // Mip 1 of a 4 x 4 texture whose mip 0 holds `top`, written by one of the mip programs.
    std::vector<uint8_t> Downsample(const char* program, rhi::Format format, const std::vector<uint8_t>& top, bool sampled)
    {
        // The checks here are EXPECT with an early return, because the ASSERT macros work only in
        // functions that return void. On failure the caller gets an empty vector and must test its
        // size before reading.
        Ref<VulkanShader> shader = Load(program);
        EXPECT_TRUE(shader);
        if (!shader)
            return {};
        rhi::TextureHandle texture = MakeTexture(format, 4, 4, "Mips", false, true, 2);
        rhi::BindingSetDesc setDesc;
        // The 12 bytes match the push struct below: two floats and one uint32_t, 4 bytes each.
        setDesc.addItem(rhi::BindingSetItem::PushConstants(0, 12));
        // The subresource set reads as first mip, mip count, first slice, slice count. The program
        // reads mip 0 and writes mip 1 of one texture, so the two views must not overlap.
        setDesc.addItem(rhi::BindingSetItem::Texture_SRV(0, texture, rhi::Format::UNKNOWN, { 0, 1, 0, 1 }));
        rhi::SamplerHandle sampler = m_Device->createSampler(rhi::SamplerDesc().setAllFilters(true));
        // With a sampler at slot 1 the output image sits at slot 2; without one it moves down to
        // slot 1. The items have to match the shader's binding layout.
        if (sampled) {
            setDesc.addItem(rhi::BindingSetItem::Sampler(1, sampler));
            setDesc.addItem(rhi::BindingSetItem::Texture_UAV(2, texture, rhi::Format::UNKNOWN, { 1, 1, 0, 1 }));
        } else {
            setDesc.addItem(rhi::BindingSetItem::Texture_UAV(1, texture, rhi::Format::UNKNOWN, { 1, 1, 0, 1 }));
        }
        rhi::BindingSetHandle set = m_Device->createBindingSet(setDesc, shader->GetBindingLayouts()[0]);
        rhi::ComputePipelineDesc pipelineDesc;
        pipelineDesc.CS = shader->GetShaderHandle();
        pipelineDesc.bindingLayouts = shader->GetBindingLayouts();
        rhi::ComputePipelineHandle pipeline = m_Device->createComputePipeline(pipelineDesc);
        EXPECT_TRUE(set);
        EXPECT_TRUE(pipeline);
        if (!set || !pipeline)
            return {};
        Run([&](rhi::ICommandList* list) {
            list->writeTexture(texture, 0, 0, top.data(), 0);
            rhi::ComputeState state;
            state.pipeline = pipeline;
            state.bindings.push_back(set);
            list->setComputeState(state);
            const struct {
                float InvWidth, InvHeight;
                uint32_t SourceMip;
            } push { 0.5f, 0.5f, 0 };
            // Push constants follow the compute state, which names the pipeline they are meant
            // for. The factors 0.5 are one over the 2 x 2 size of the destination mip.
            list->setPushConstants(&push, sizeof(push));
            list->dispatch(1, 1);
        });
        return ReadBack(texture, 1);
    }
};

// The 4 x 4 source value of a channel, and the mean of destination texel (x, y)'s 2 x 2 box.
float Source(uint32_t x, uint32_t y, uint32_t c) { return float((x * 7 + y * 29 + c * 53) % 97); }
// Destination texel (1, 0) in channel 0 covers source columns 2 and 3 of rows 0 and 1: (14 + 21 +
// 43 + 50) / 4 = 32.
float BoxMean(uint32_t x, uint32_t y, uint32_t c)
{
    return (Source(2 * x, 2 * y, c) + Source(2 * x + 1, 2 * y, c) + Source(2 * x, 2 * y + 1, c) + Source(2 * x + 1, 2 * y + 1, c)) / 4.f;
}

TEST_F(ShaderPackGPUTest, LinearSampleWritesTheBoxMeanOfTheMipAbove)
{
    struct Case {
        rhi::Format Format;
        uint32_t TexelBytes;
    };
    for (const Case& c : { Case { rhi::Format::RGBA8_UNORM, 4 }, Case { rhi::Format::RGBA16_FLOAT, 8 }, Case { rhi::Format::RGBA32_FLOAT, 16 } }) {
        std::vector<uint8_t> top(16 * c.TexelBytes);
        // The index i counts channel values, not texels: 16 texels of 4 channels. For i = 27 the
        // column is 27 / 4 % 4 = 2, the row 27 / 16 = 1 and the channel 27 % 4 = 3.
        for (uint32_t i = 0; i < 16 * 4; i++) {
            const float value = Source(i / 4 % 4, i / 16, i % 4);
            uint8_t* at = top.data() + i * (c.TexelBytes / 4);
            // TexelBytes / 4 is the width of one channel and selects its encoding: a byte, a half
            // float or a float.
            if (c.TexelBytes == 4)
                *at = uint8_t(value);
            else if (c.TexelBytes == 8) {
                const uint16_t half = glm::packHalf1x16(value);
                std::memcpy(at, &half, 2);
            } else
                std::memcpy(at, &value, 4);
        }
        const std::vector<uint8_t> mip = Downsample("Resources/Shaders/LinearSample.glsl", c.Format, top, true);
        // Four texels are expected. The ASSERT stops the test before the loop can read from the
        // empty vector of a failed Downsample.
        ASSERT_EQ(mip.size(), 4 * c.TexelBytes) << int(c.Format);
        for (uint32_t i = 0; i < 4 * 4; i++) {
            const uint8_t* at = mip.data() + i * (c.TexelBytes / 4);
            float value = 0;
            if (c.TexelBytes == 4)
                value = *at;
            else if (c.TexelBytes == 8) {
                uint16_t half = 0;
                std::memcpy(&half, at, 2);
                value = glm::unpackHalf1x16(half);
            } else
                std::memcpy(&value, at, 4);
            // A mean can end in a quarter, such as 32.25, which an 8-bit channel cannot store, so
            // a difference of up to 1 is accepted.
            EXPECT_NEAR(value, BoxMean(i / 4 % 2, i / 8, i % 4), 1.0) << "format " << int(c.Format) << " value " << i;
        }
    }
}

TEST_F(ShaderPackGPUTest, LinearSampleUIntFloorsTheMeanOfTheMipAbove)
{
    std::vector<uint8_t> top(16 * 2);
    for (uint32_t i = 0; i < 16; i++) {
        // The largest value is 96 * 300 = 28800, which fits 16 bits.
        const uint16_t value = uint16_t(Source(i % 4, i / 4, 0) * 300);
        std::memcpy(top.data() + i * 2, &value, 2);
    }
    // An integer format takes no linear filtering, so no sampler is bound here and the output
    // image is at slot 1.
    const std::vector<uint8_t> mip = Downsample("Resources/Shaders/LinearSampleUInt.glsl", rhi::Format::R16_UINT, top, false);
    ASSERT_EQ(mip.size(), 8u);
    for (uint32_t i = 0; i < 4; i++) {
        uint16_t value = 0;
        std::memcpy(&value, mip.data() + i * 2, 2);
        const uint32_t x = i % 2, y = i / 2;
        // Four values can add up to 115200, more than 16 bits hold, so the sum is kept in 32 bits.
        // Texel (0, 0) gives (0 + 7 + 29 + 36) * 300 / 4 = 5400.
        uint32_t sum = 0;
        for (uint32_t sy = 0; sy < 2; sy++)
            for (uint32_t sx = 0; sx < 2; sx++)
                sum += uint32_t(Source(2 * x + sx, 2 * y + sy, 0) * 300);
        EXPECT_EQ(value, sum / 4) << x << "," << y;
    }
}

TEST_F(ShaderPackGPUTest, TexturePassDrawsTheTextureUprightWithTheRendererQuad)
{
    Ref<VulkanShader> shader = Load("Resources/Shaders/TexturePass.glsl");
    ASSERT_TRUE(shader);
    // Red and green form the first row, blue and white the second. All four differ, so a flipped
    // or mirrored image cannot compare equal.
    const uint8_t texels[16] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };
    rhi::TextureHandle texture = MakeTexture(rhi::Format::RGBA8_UNORM, 2, 2, "Source");
    rhi::TextureHandle target = MakeTexture(rhi::Format::RGBA8_UNORM, 2, 2, "Target", true);
    rhi::FramebufferHandle framebuffer = m_Device->createFramebuffer(rhi::FramebufferDesc().addColorAttachment(target));
    // Nearest filtering with source and target both 2 x 2 maps each texel to one pixel unblended,
    // which allows an exact comparison.
    rhi::SamplerHandle sampler = m_Device->createSampler(rhi::SamplerDesc().setAllFilters(false));
    rhi::BindingSetHandle set = m_Device->createBindingSet(
        rhi::BindingSetDesc().addItem(rhi::BindingSetItem::Texture_SRV(0, texture)).addItem(rhi::BindingSetItem::Sampler(1, sampler)),
        shader->GetBindingLayouts()[0]);

    // The renderer's full-screen quad: position then texture coordinates, 20 bytes a vertex.
    const float vertices[] = { -1, -1, 0, 0, 1, 1, -1, 0, 1, 1, 1, 1, 0, 1, 0, -1, 1, 0, 0, 0 };
    const uint32_t indices[] = { 0, 1, 2, 2, 3, 0 };
    rhi::BufferHandle vertexBuffer = MakeBuffer(vertices, sizeof(vertices), "Quad", true, false);
    rhi::BufferHandle indexBuffer = MakeBuffer(indices, sizeof(indices), "QuadIndices", false, true);
    rhi::GraphicsPipelineDesc desc;
    desc.VS = shader->GetShaderHandle(rhi::ShaderType::Vertex);
    desc.PS = shader->GetShaderHandle(rhi::ShaderType::Pixel);
    // The texture coordinates start at byte 12, after three position floats, and both attributes
    // step by the 20-byte vertex.
    const rhi::VertexAttributeDesc attributes[] = { { "a_Position", rhi::Format::RGB32_FLOAT, 1, 0, 0, 20 },
                                                    { "a_TexCoord", rhi::Format::RG32_FLOAT, 1, 0, 12, 20 } };
    desc.inputLayout = m_Device->createInputLayout(attributes, 2, desc.VS);
    // Without culling the winding of the quad does not matter, and depth is off because the
    // framebuffer has only a color attachment.
    desc.renderState.rasterState.cullMode = rhi::RasterCullMode::None;
    desc.renderState.depthStencilState.depthTestEnable = false;
    desc.renderState.depthStencilState.depthWriteEnable = false;
    desc.bindingLayouts = shader->GetBindingLayouts();
    rhi::GraphicsPipelineHandle pipeline = m_Device->createGraphicsPipeline(desc, framebuffer);
    ASSERT_TRUE(set && pipeline);
    Run([&](rhi::ICommandList* list) {
        list->writeTexture(texture, 0, 0, texels, 0);
        // No source texel has alpha 0, so a pixel the quad misses keeps the clear color and fails
        // the comparison.
        list->clearTextureFloat(target, rhi::AllSubresourceSet, rhi::Color { 0.f, 0.f, 0.f, 0.f });
        rhi::GraphicsState state;
        state.pipeline = pipeline;
        state.framebuffer = framebuffer;
        state.viewport.addViewportAndScissorRect(rhi::Viewport { 0, 2, 0, 2, 0, 1 });
        state.bindings.push_back(set);
        state.vertexBuffers.push_back({ vertexBuffer, 0, 0 });
        state.indexBuffer = { indexBuffer, rhi::Format::R32_UINT, 0 };
        list->setGraphicsState(state);
        // In an indexed draw vertexCount is the number of indices: six for two triangles over four
        // vertices.
        list->drawIndexed({ .vertexCount = 6 });
    });
    const std::vector<uint8_t> image = ReadBack(target);
    EXPECT_EQ(image, std::vector<uint8_t>(std::begin(texels), std::end(texels)));
    // The picture is written only when the variable is set; its row stride is 2 pixels of 4 bytes,
    // 8 in all.
    if (const char* dir = std::getenv("TV_TEST_OUTPUT_DIR"))
        EXPECT_TRUE(ImageFiles::WritePng(std::filesystem::path(dir) / "texturepass.png", 2, 2, image.data(), 8));
}

} // namespace
} // namespace Tovin::Testing
