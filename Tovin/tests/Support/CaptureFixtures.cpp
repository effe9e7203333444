/*
 * Drives an offscreen swap chain through frames of known colour while capturing is on, then
 * decodes the resulting PNG files and compares every pixel. The capture directory reaches the swap
 * chain through an environment variable, set just around its construction. ClearedFramePixel gives
 * the value to pass to ExpectCapturedFrame for a frame of PresentClearedFrames.
 */
#include "Support/CaptureFixtures.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/Renderer/OffscreenSwapChain.h"

namespace Tovin::Testing {

void PresentCapturedFrames(DeviceManager& manager, const std::filesystem::path& directory, const rhi::Color& clear)
{
    setenv("TV_CAPTURE_DIR", directory.c_str(), 1);
    OffscreenSwapChain swapChain(&manager);
    // Unset at once so that swap chains made later in the process do not inherit the directory.
    unsetenv("TV_CAPTURE_DIR");
    // A failed ASSERT returns from this function alone; the calling test goes on unless it checks
    // for the failure itself.
    ASSERT_TRUE(swapChain.Create(8, 4));
    ASSERT_TRUE(swapChain.BeginFrame());
    swapChain.Present();

    ASSERT_TRUE(swapChain.BeginFrame());
    rhi::IDevice* device = manager.GetDevice();
    rhi::CommandListHandle list = device->createCommandList();
    list->open();
    list->clearTextureFloat(swapChain.GetCurrentImage(), rhi::AllSubresourceSet, clear);
    list->close();
    rhi::ICommandList* lists[] = { list };
    device->executeCommandLists(lists, 1);
    swapChain.Present();
    ASSERT_TRUE(swapChain.BeginFrame()); // waits for the first slot's frame
    swapChain.Present();
}

void PresentClearedFrames(DeviceManager& manager, const std::filesystem::path& directory, uint32_t count)
{
    setenv("TV_CAPTURE_DIR", directory.c_str(), 1);
    OffscreenSwapChain swapChain(&manager);
    unsetenv("TV_CAPTURE_DIR");
    ASSERT_TRUE(swapChain.Create(8, 4));
    rhi::IDevice* device = manager.GetDevice();
    for (uint32_t i = 0; i < count; i++) {
        ASSERT_TRUE(swapChain.BeginFrame());
        rhi::CommandListHandle list = device->createCommandList();
        list->open();
        // Steps of 1/255 land on exact 8-bit values: frame 3 clears to red 3 and green 252.
        list->clearTextureFloat(swapChain.GetCurrentImage(), rhi::AllSubresourceSet,
                                rhi::Color { float(i) / 255.0f, float(255 - i) / 255.0f, 0.0f, 0.0f });
        list->close();
        rhi::ICommandList* lists[] = { list };
        device->executeCommandLists(lists, 1);
        swapChain.Present();
    }
}

// Frame 3 gives 0xFF00FC03: green 252 is 0xFC, red is 3. Alpha is expected opaque although the
// clear wrote 0. The index must stay within 255, or the green term wraps.
uint32_t ClearedFramePixel(uint32_t i) { return 0xFF000000u | ((255u - i) << 8) | i; }

DecodedPng DecodePng(const std::filesystem::path& file)
{
    DecodedPng image;
    int channels = 0;
    // The final 4 forces RGBA output; `channels` receives the file's own channel count and is not
    // used.
    stbi_uc* bytes = stbi_load(file.string().c_str(), &image.Width, &image.Height, &channels, 4);
    if (!bytes) {
        // The decoder may have filled in the dimensions before it failed, and callers recognise
        // failure by a zero width.
        image.Width = image.Height = 0;
        return image;
    }
    image.Rgba.assign(bytes, bytes + size_t(image.Width) * image.Height * 4);
    stbi_image_free(bytes);
    return image;
}

void ExpectCapturedFrame(const std::filesystem::path& file, uint32_t pixel)
{
    const DecodedPng image = DecodePng(file);
    ASSERT_NE(image.Width, 0) << file;
    ASSERT_EQ(image.Width, 8) << file;
    ASSERT_EQ(image.Height, 4) << file;
    std::vector<uint32_t> pixels(size_t(image.Width) * image.Height);
    // On a little-endian host the R byte lands in the lowest bits, which gives the 0xAABBGGRR
    // order of `pixel`.
    std::memcpy(pixels.data(), image.Rgba.data(), pixels.size() * 4);
    for (uint32_t value : pixels)
        ASSERT_EQ(value, pixel) << file;
}

} // namespace Tovin::Testing
