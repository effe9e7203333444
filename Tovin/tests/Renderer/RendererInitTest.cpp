/*
 * Brings the renderer up on a real Vulkan device with validation and takes it down again. One test
 * reads the built-in textures back from the GPU and checks the device log lines and every built-in
 * shader; the other follows the order of a windowed program. In both, the device is installed and
 * the configuration set before Init, and the renderer stops before its device goes. The log is
 * searched for validation messages last, so that those raised during teardown count as well.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Application/NullWindow.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/VulkanShader.h"
#include "Tovin/Renderer/Texture2D.h"
#include "ValidatedDevice.h"

namespace Tovin::Testing {
namespace {

TEST(RendererInit, BuiltInObjectsOnLavapipe)
{
    LogCapture log;
    // Tag settings are global, so the table is saved here and put back before the test ends.
    const Log::TagTable tags = Log::GetTagFilterTable();
    // The GPU info lines checked below are logged at trace level, so the tag has to let that level
    // through.
    Log::SetTagSettings("Renderer", { true, LogSeverity::Trace });
    std::unique_ptr<DeviceManager> manager = CreateValidatedHeadlessDevice();
    ASSERT_NE(manager, nullptr);
    rhi::IDevice* device = manager->GetDevice();
    Renderer::InstallDevice(device);
    Renderer::SetConfig(TestRendererConfig());
    Renderer::Init();

    // One RGBA texel each; black is opaque, with alpha 0xFF.
    EXPECT_EQ(ReadTextureLayer(device, Renderer::GetWhiteTexture()->GetTexture()), (std::vector<uint8_t> { 0xFF, 0xFF, 0xFF, 0xFF }));
    EXPECT_EQ(ReadTextureLayer(device, Renderer::GetBlackTexture()->GetTexture()), (std::vector<uint8_t> { 0x00, 0x00, 0x00, 0xFF }));
    std::vector<uint8_t> lut = ReadTextureLayer(device, Renderer::GetHilbertLut()->GetTexture());
    // 64 x 64 texels of 2 bytes need 8192 bytes. The readback may be larger when rows are padded,
    // so the row pitch is derived from the total: 8192 / 64 = 128 when packed tightly.
    ASSERT_GE(lut.size(), 8192u);
    const size_t pitch = lut.size() / 64;
    // With a pitch of 128, texel (1, 1) lies at byte 128 + 2 = 130. The memcpy reads the 16-bit
    // value without asking for alignment.
    auto at = [&](size_t x, size_t y) {
        uint16_t value = 0;
        std::memcpy(&value, lut.data() + y * pitch + x * 2, 2);
        return value;
    };
    // The first four steps go around a 2 x 2 block; the curve ends in the corner (63, 0) at 4095.
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(1, 0), 1u);
    EXPECT_EQ(at(1, 1), 2u);
    EXPECT_EQ(at(0, 1), 3u);
    EXPECT_EQ(at(63, 0), 4095u);
    EXPECT_EQ(at(0, 63), 1365u);

    const std::string text = log.Text();
    EXPECT_NE(text.find("trace: [Renderer] GPU Info:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("trace: [Renderer]   Device: llvmpipe"), std::string::npos);
    EXPECT_NE(text.find("trace: [Renderer]   Version: "), std::string::npos);
    EXPECT_EQ(Renderer::GetCapabilities().Device, manager->GetRendererString());

    // Every built-in program from the build's pack, with a stage handle per stage and a layout per set.
    EXPECT_EQ(Renderer::GetShaderLibrary()->GetShaders().size(), 62u);
    for (const auto& [name, shader] : Renderer::GetShaderLibrary()->GetShaders()) {
        const Ref<VulkanShader> vulkan = shader.As<VulkanShader>();
        EXPECT_EQ(vulkan->GetShaderHandles().size(), vulkan->GetSPIRVData().size()) << name;
        for (const auto& [stage, handle] : vulkan->GetShaderHandles())
            EXPECT_TRUE(handle) << name;
        EXPECT_EQ(vulkan->GetBindingLayouts().size(), vulkan->GetShaderDescriptorSets().size()) << name;
        for (const rhi::BindingLayoutHandle& layout : vulkan->GetBindingLayouts())
            EXPECT_TRUE(layout) << name;
    }

    // The renderer lets go of its objects while the device still exists, then the device is
    // uninstalled, then destroyed. Another order would leave objects behind or a pointer to a dead
    // device.
    Renderer::Shutdown();
    Renderer::InstallDevice(nullptr);
    manager->Shutdown();
    Log::SetTagFilterTable(tags);
    EXPECT_FALSE(log.Contains("[Vulkan: location=")) << log.Text();
}

// The player's order on its own device: the renderer stops, then the window takes the device down.
// Anything of the renderer's still alive then (images, buffers, samplers, query pools) is reported by
// the validation layer as an object the device outlives.
TEST(RendererInit, NothingOutlivesTheWindowsDevice)
{
    LogCapture log;
    unsetenv("TV_GPU"); // the window's Vulkan device, whatever the caller's environment asks
    // Set only around Init, where the device is created, and removed afterwards so that later
    // tests do not inherit it.
    setenv("TV_VK_VALIDATION", "1", 1);
    WindowSpecification windowSpec;
    windowSpec.Width = 64;
    windowSpec.Height = 32;
    NullWindow window(windowSpec);
    window.Init();
    unsetenv("TV_VK_VALIDATION");
    ASSERT_TRUE(log.Contains("info: Successfully created VULKAN device!")) << log.Text();
    rhi::IDevice* device = window.GetDeviceManager()->GetDevice();
    Renderer::InstallDevice(device);
    Renderer::SetConfig(TestRendererConfig());
    Renderer::Init();
    // The sampler and the atlas are requested so that the shutdown has shared objects to release
    // besides those made by Init.
    EXPECT_NE(Renderer::GetLinearSampler(), nullptr);
    EXPECT_NE(Renderer::GetSharedSpotShadowAtlas(64), nullptr);
    Renderer::Shutdown();
    Renderer::InstallDevice(nullptr);
    // Runs after the renderer has dropped its handles and before the window destroys the device,
    // the only stretch in which the device can still collect them.
    device->runGarbageCollection();
    window.Shutdown();
    EXPECT_EQ(window.GetDeviceManager(), nullptr);
    EXPECT_FALSE(log.Contains("[Vulkan: location=")) << log.Text();
}

} // namespace
} // namespace Tovin::Testing
