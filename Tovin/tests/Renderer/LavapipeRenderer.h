#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include <glm/gtc/packing.hpp>
#include <gtest/gtest.h>

#include "Renderer/ValidatedDevice.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"

namespace Tovin::Testing {

// The rows of one level of a texture layer, without row padding.
inline std::vector<uint8_t> ReadTightLevel(rhi::IDevice* device, rhi::ITexture* texture, uint32_t layer, uint32_t mip,
                                           uint32_t texelBytes)
{
    const uint32_t width = std::max(texture->getDesc().width >> mip, 1u), height = std::max(texture->getDesc().height >> mip, 1u);
    const std::vector<uint8_t> rows = ReadTextureLayer(device, texture, layer, mip);
    const size_t pitch = rows.size() / height;
    std::vector<uint8_t> tight;
    for (uint32_t y = 0; y < height; y++)
        tight.insert(tight.end(), rows.begin() + y * pitch, rows.begin() + y * pitch + width * texelBytes);
    return tight;
}

// An RGBA16F texture's level 0 as 8-bit pixels, each channel clamped to 0..1, rows as stored (row 0 first).
inline std::vector<glm::u8vec4> ReadHalfPixels(rhi::IDevice* device, rhi::ITexture* texture)
{
    const uint32_t width = texture->getDesc().width, height = texture->getDesc().height;
    const std::vector<uint8_t> rows = ReadTightLevel(device, texture, 0, 0, 8);
    std::vector<glm::u8vec4> picture(size_t(width) * height);
    for (size_t i = 0; i < picture.size() && (i + 1) * 8 <= rows.size(); i++) {
        const auto* halves = reinterpret_cast<const uint16_t*>(rows.data() + i * 8);
        for (int c = 0; c < 4; c++)
            picture[i][c] = uint8_t(glm::clamp(glm::unpackHalf1x16(halves[c]), 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    return picture;
}

// The runtime's "TexturePass" program (a texture copied onto the target with one quad) into a target.
inline Ref<Pipeline> TexturePassPipeline(const Ref<Framebuffer>& target)
{
    PipelineSpecification specification;
    specification.Shader = Renderer::GetShaderLibrary()->Get("TexturePass");
    specification.TargetFramebuffer = target;
    specification.Layout = { { ShaderDataType::Float3, "a_Position" }, { ShaderDataType::Float2, "a_TexCoord" } };
    specification.DebugName = "TexturePass";
    return Pipeline::Create(specification);
}

// The renderer on a validated lavapipe device with a shader pack (the build's, unless a derived fixture names
// another before SetUp), every submission run at once on the test's thread. Any validation report fails the test.
class RendererOnLavapipe : public testing::Test {
protected:
    void SetUp() override
    {
        m_Manager = CreateValidatedHeadlessDevice();
        ASSERT_NE(m_Manager, nullptr);
        Renderer::InstallDevice(m_Manager->GetDevice());
        RendererConfig config = TestRendererConfig();
        config.ShaderPackPath = m_ShaderPack;
        Renderer::SetConfig(config);
        Renderer::Init();
        Renderer::BeginInlineSubmission();
        RenderCommandScope scope;
        Renderer::GetRenderCommandQueue().Execute();
    }

    void TearDown() override
    {
        Renderer::EndInlineSubmission();
        Renderer::Shutdown();
        Renderer::InstallDevice(nullptr);
        if (m_Manager)
            m_Manager->Shutdown();
        EXPECT_FALSE(m_Log.Contains("[Vulkan: location=")) << m_Log.Text();
    }

    rhi::IDevice* Device() const { return m_Manager->GetDevice(); }

    std::filesystem::path m_ShaderPack = ShaderPackPath();
    LogCapture m_Log;
    std::unique_ptr<DeviceManager> m_Manager;
};

} // namespace Tovin::Testing
