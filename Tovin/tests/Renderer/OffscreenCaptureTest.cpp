#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Platform/Vulkan/OffscreenSwapChain.h"
#include "ValidatedDevice.h"

namespace Tovin::Testing {
namespace {

// Every pixel of a captured frame, as 0xAABBGGRR.
std::vector<uint32_t> ReadPng(const std::filesystem::path& path, int& width, int& height)
{
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
    if (!pixels)
        return {};
    std::vector<uint32_t> result(size_t(width) * height);
    std::memcpy(result.data(), pixels, result.size() * 4);
    stbi_image_free(pixels);
    return result;
}

TEST(OffscreenCapture, PresentedFramesAreWrittenAsPng)
{
    LogCapture log;
    TempDirectory capture;
    setenv("TV_CAPTURE_DIR", capture.Path().c_str(), 1);
    DeviceSpecification spec;
    spec.swapChainImageCount = 2;
    spec.maxFramesInFlight = 2;
    std::unique_ptr<DeviceManager> manager = CreateValidatedHeadlessDevice(spec);
    ASSERT_NE(manager, nullptr);
    {
        OffscreenSwapChain swapChain(manager.get());
        unsetenv("TV_CAPTURE_DIR");
        ASSERT_TRUE(swapChain.Create(8, 4));
        ASSERT_TRUE(swapChain.BeginFrame());
        swapChain.Present();

        // A frame that clears its image red.
        ASSERT_TRUE(swapChain.BeginFrame());
        rhi::IDevice* device = manager->GetDevice();
        rhi::CommandListHandle list = device->createCommandList();
        list->open();
        list->clearTextureFloat(swapChain.GetCurrentImage(), rhi::AllSubresourceSet, rhi::Color { 1.0f, 0.0f, 0.0f, 1.0f });
        list->close();
        rhi::ICommandList* lists[] = { list };
        device->executeCommandLists(lists, 1);
        swapChain.Present();
        ASSERT_TRUE(swapChain.BeginFrame()); // waits for the first slot's frame
        swapChain.Present();
    }

    struct Expected {
        const char* file;
        uint32_t pixel;
    };
    for (const Expected& e : { Expected { "frame-00000.png", 0xFF000000u }, Expected { "frame-00001.png", 0xFF0000FFu },
                               Expected { "frame-00002.png", 0xFF000000u } }) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = ReadPng(capture.Path() / e.file, width, height);
        ASSERT_EQ(width, 8) << e.file;
        ASSERT_EQ(height, 4) << e.file;
        for (uint32_t pixel : pixels)
            ASSERT_EQ(pixel, e.pixel) << e.file;
    }
    EXPECT_FALSE(std::filesystem::exists(capture.Path() / "frame-00003.png"));
    manager->Shutdown();
    EXPECT_FALSE(log.Contains("[Vulkan: location=")) << log.Text();
}

} // namespace
} // namespace Tovin::Testing
