/*
 * Tests the decisions around creating a Vulkan device: whether the instance version will do, which
 * queue families and physical device to take, how a swap chain request is fitted to the surface,
 * and which features to enable. The inputs are plain structures filled in by hand, so no GPU is
 * involved. The larger tests walk a table of cases and print the case on failure. A decision shows
 * up as a return value, as a changed out-parameter and as log text, and the tables check these
 * side by side.
 */
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Tovin/Platform/Vulkan/DeviceSelection.h"

namespace Tovin::Testing {
namespace {

using namespace VulkanSelection;

TEST(DeviceSelection, InstanceVersionCheck)
{
    struct Case {
        uint32_t version;
        const char* error;
    };
    // A packed version holds 3 bits of variant, 7 of major, 10 of minor and 12 of patch number,
    // from the top down. 0x402FFF is thus 1 << 22 plus 2 << 12 plus 4095, or 1.2.4095: even the
    // highest patch does not lift minor version 2 to 3. Variant 1 is refused although its 1.3.0 is
    // high enough.
    const Case cases[] = {
        { VK_MAKE_API_VERSION(0, 1, 2, 198),
          "The Vulkan API version supported on the system (1.2.198) is too low, at least 1.3.0 is required." },
        { 0x402FFF, "The Vulkan API version supported on the system (1.2.4095) is too low, at least 1.3.0 is required." },
        { VK_MAKE_API_VERSION(0, 1, 3, 0), "" },
        { VK_MAKE_API_VERSION(0, 1, 4, 303), "" },
        { VK_MAKE_API_VERSION(1, 1, 3, 0), "The Vulkan API supported on the system uses an unexpected variant: 1." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckInstanceVersion(c.version), c.error) << std::hex << c.version;
}

TEST(DeviceSelection, ResultNames)
{
    EXPECT_EQ(ResultName(VK_ERROR_FEATURE_NOT_PRESENT), "VK_ERROR_FEATURE_NOT_PRESENT");
    EXPECT_EQ(ResultName(VK_ERROR_OUT_OF_HOST_MEMORY), "VK_ERROR_OUT_OF_HOST_MEMORY");
    EXPECT_EQ(ResultName(VK_ERROR_OUT_OF_DATE_KHR), "VK_ERROR_OUT_OF_DATE_KHR");
    EXPECT_EQ(ResultName(VK_SUCCESS), "VK_SUCCESS");
}

// A family with all three flags counts as neither compute-only nor transfer-only.
constexpr VkQueueFlags kAll = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT;

// Builds a device that ChoosePhysicalDevice accepts as long as no separate compute queue is asked
// for. Tests then take away just what they want to see refused.
PhysicalDeviceCandidate Device(const char* name, VkPhysicalDeviceType type, std::vector<QueueFamily> families = { { kAll, 1, true } })
{
    PhysicalDeviceCandidate device;
    device.name = name;
    device.type = type;
    device.extensions = { "VK_KHR_maintenance1" };
    device.samplerAnisotropy = true;
    device.textureCompressionBC = true;
    device.queueFamilies = std::move(families);
    return device;
}

TEST(DeviceSelection, QueueFamilies)
{
    struct Case {
        const char* what;
        // Each family is given as its queue flags, its number of queues and whether it can
        // present.
        std::vector<QueueFamily> families;
        bool headless, compute, copy;
        bool result;
        // Graphics, compute, transfer and present family in that order, with -1 where none was
        // found.
        QueueFamilyIndices expected;
    };
    // Indices are filled in even when the result is false, and also for kinds that were not asked
    // for: the last case reports compute family 0 with computeQueue off, then fails for want of
    // graphics. In the dedicated case family 0 has no queues and is passed over, 1 has graphics, 2
    // has compute without graphics, and 3 is taken for transfer rather than 2, which also does
    // compute.
    const Case cases[] = {
        { "one family of every kind", { { kAll, 1, true } }, false, false, false, true, { 0, -1, -1, 0 } },
        { "no compute-only family", { { kAll, 1, true } }, false, true, false, false, { 0, -1, -1, 0 } },
        { "dedicated families; empty ones skipped",
          { { VK_QUEUE_COMPUTE_BIT, 0, false }, { kAll, 1, false }, { VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT, 2, false },
            { VK_QUEUE_TRANSFER_BIT, 1, true } },
          false, true, true, true, { 1, 2, 3, 3 } },
        { "no present family", { { kAll, 1, false } }, false, false, false, false, { 0, -1, -1, -1 } },
        { "no present family, headless", { { kAll, 1, false } }, true, false, false, true, { 0, -1, -1, -1 } },
        { "no graphics family", { { VK_QUEUE_COMPUTE_BIT, 1, true } }, true, false, false, false, { -1, 0, -1, 0 } },
    };
    for (const Case& c : cases) {
        DeviceSpecification spec;
        spec.headless = c.headless;
        spec.computeQueue = c.compute;
        spec.copyQueue = c.copy;
        QueueFamilyIndices indices;
        EXPECT_EQ(FindQueueFamilies(c.families, spec, indices), c.result) << c.what;
        EXPECT_EQ(indices.graphics, c.expected.graphics) << c.what;
        EXPECT_EQ(indices.compute, c.expected.compute) << c.what;
        EXPECT_EQ(indices.transfer, c.expected.transfer) << c.what;
        EXPECT_EQ(indices.present, c.expected.present) << c.what;
    }
}

TEST(DeviceSelection, DeviceChoice)
{
    constexpr auto Integrated = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
    constexpr auto Discrete = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
    const char* header = "Cannot find a Vulkan device that supports all the required extensions and properties.";
    PhysicalDeviceCandidate weak = Device("Weak", Discrete);
    weak.samplerAnisotropy = weak.textureCompressionBC = false;
    PhysicalDeviceCandidate bare = Device("Bare", Integrated);
    bare.extensions.clear();
    struct Case {
        const char* what;
        std::vector<PhysicalDeviceCandidate> devices;
        // -1 leaves the choice to the function; another value names one device by its position in
        // the list.
        int32_t index;
        bool compute;
        int32_t chosen;
        std::string error; // the whole error line, empty for none
    };
    // Without an index a discrete device wins over an integrated one listed before it, and the
    // first of two discrete ones is taken. With an index only that device counts: index 1 names
    // Weak and fails although A would do, and index 0 keeps the integrated A over the discrete B.
    // A refused device is listed under the header with one line per reason, while an index past
    // the end has a message of its own.
    const Case cases[] = {
        { "no device", {}, -1, false, -1, header },
        { "integrated first, discrete second", { Device("A", Integrated), Device("B", Discrete) }, -1, false, 1, "" },
        { "two discrete devices", { Device("A", Discrete), Device("B", Discrete) }, -1, false, 0, "" },
        { "integrated only", { Device("A", Integrated) }, -1, false, 0, "" },
        { "no anisotropy, no BC", { weak }, -1, false, -1, std::string(header) +
          "\nWeak:\n  - does not support samplerAnisotropy\n  - does not support textureCompressionBC" },
        { "missing extension", { bare }, -1, false, -1, std::string(header) + "\nBare:\n  - missing VK_KHR_maintenance1" },
        { "no compute-only family", { Device("A", Discrete) }, -1, true, -1,
          std::string(header) + "\nA:\n  - does not support the necessary queue types" },
        { "index past the end", { Device("A", Discrete) }, 1, false, -1, "The specified Vulkan physical device 1 does not exist." },
        { "index names an unsuitable device", { Device("A", Discrete), weak }, 1, false, -1, std::string(header) +
          "\nWeak:\n  - does not support samplerAnisotropy\n  - does not support textureCompressionBC" },
        { "index names the integrated device", { Device("A", Integrated), Device("B", Discrete) }, 0, false, 0, "" },
    };
    for (const Case& c : cases) {
        LogCapture log;
        DeviceSpecification spec;
        spec.physicalDeviceIndex = c.index;
        spec.computeQueue = c.compute;
        EXPECT_EQ(ChoosePhysicalDevice(c.devices, { "VK_KHR_maintenance1" }, spec), c.chosen) << c.what;
        // The whole log is compared, so a successful choice has to stay silent.
        EXPECT_EQ(log.Text(), c.error.empty() ? "" : "error: " + c.error + "\n") << c.what;
    }
}

// A current extent of 0xFFFFFFFF means in Vulkan that the swap chain decides the size, so the
// default leaves the requested 1920x1080 alone. A maxImages of 0 means no upper limit, which is
// why a warning below can read [4..0].
VkSurfaceCapabilitiesKHR Capabilities(uint32_t minImages, uint32_t maxImages, VkExtent2D current = { 0xFFFFFFFFu, 0xFFFFFFFFu })
{
    VkSurfaceCapabilitiesKHR caps {};
    caps.minImageCount = minImages;
    caps.maxImageCount = maxImages;
    caps.currentExtent = current;
    caps.minImageExtent = { 1, 1 };
    caps.maxImageExtent = { 4096, 4096 };
    return caps;
}

TEST(DeviceSelection, SurfaceCapabilities)
{
    const std::vector<VkSurfaceFormatKHR> bgra { { VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR } };
    const std::vector<VkPresentModeKHR> immediate { VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR };
    struct Case {
        const char* what;
        VkSurfaceCapabilitiesKHR caps;
        std::vector<VkSurfaceFormatKHR> formats;
        std::vector<VkPresentModeKHR> modes;
        uint32_t images, frames;
        bool vsync;
        bool result;
        uint32_t expectedImages, expectedFrames, width, height;
        rhi::Format format;
        bool expectedVsync;
        std::string log;
    };
    // The image count is fitted before the frames in flight, which depend on it: with at most 2
    // images, 3 images become 2 and then 3 frames become 2. With at least 4 images the count grows
    // to 4 and the frames stay at 3. Zero frames become 1 without a warning. VK_FORMAT_UNDEFINED
    // stands for any format, so the request is kept. In the twin case the float format is passed
    // over and the sRGB entry, listed before the RGBA one, is taken.
    const Case cases[] = {
        { "3 images, surface 2..no limit", Capabilities(2, 0), bgra, immediate, 3, 3, false, true, 3, 3, 1920, 1080,
          rhi::Format::BGRA8_UNORM, false, "" },
        { "at most 2 images", Capabilities(1, 2), bgra, immediate, 3, 3, false, true, 2, 2, 1920, 1080, rhi::Format::BGRA8_UNORM, false,
          "warning: [Renderer] Clamping swap chain image count from 3 to 2 to satisfy surface limits [1..2]\n"
          "warning: [Renderer] Clamping maxFramesInFlight from 3 to 2 based on swapchain image count\n" },
        { "at least 4 images", Capabilities(4, 0), bgra, immediate, 3, 3, false, true, 4, 3, 1920, 1080, rhi::Format::BGRA8_UNORM, false,
          "warning: [Renderer] Clamping swap chain image count from 3 to 4 to satisfy surface limits [4..0]\n" },
        { "0 frames in flight", Capabilities(2, 0), bgra, immediate, 3, 0, false, true, 3, 1, 1920, 1080, rhi::Format::BGRA8_UNORM, false, "" },
        { "fixed extent", Capabilities(2, 0, { 1600, 900 }), bgra, immediate, 3, 3, false, true, 3, 3, 1600, 900,
          rhi::Format::BGRA8_UNORM, false, "warning: [Renderer] Clamping back buffer size from 1920x1080 to 1600x900 based on surface limits\n" },
        { "any format", Capabilities(2, 0), { { VK_FORMAT_UNDEFINED, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR } }, immediate, 3, 3, false, true, 3,
          3, 1920, 1080, rhi::Format::BGRA8_UNORM, false, "" },
        { "fallback to the first listed twin", Capabilities(2, 0),
          { { VK_FORMAT_R16G16B16A16_SFLOAT, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR }, { VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR },
            { VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR } },
          immediate, 3, 3, false, true, 3, 3, 1920, 1080, rhi::Format::SBGRA8_UNORM, false,
          "warning: [Renderer] Requested swap chain format is not supported by the surface. Falling back to a supported format\n" },
        { "no usable format", Capabilities(2, 0), { { VK_FORMAT_R16G16B16A16_SFLOAT, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR } }, {}, 3, 3, false,
          false, 3, 3, 1920, 1080, rhi::Format::BGRA8_UNORM, false,
          "error: [Renderer] Surface does not support the requested swap chain format and no compatible fallback is available\n" },
        { "no immediate mode", Capabilities(2, 0), bgra, { VK_PRESENT_MODE_FIFO_KHR }, 3, 3, false, true, 3, 3, 1920, 1080,
          rhi::Format::BGRA8_UNORM, true, "warning: [Renderer] Immediate present mode is not supported; enabling vsync\n" },
        { "vsync already on", Capabilities(2, 0), bgra, { VK_PRESENT_MODE_FIFO_KHR }, 3, 3, true, true, 3, 3, 1920, 1080,
          rhi::Format::BGRA8_UNORM, true, "" },
    };
    for (const Case& c : cases) {
        LogCapture log;
        DeviceSpecification spec;
        spec.swapChainImageCount = c.images;
        spec.maxFramesInFlight = c.frames;
        spec.backBufferWidth = 1920;
        spec.backBufferHeight = 1080;
        spec.swapChainFormat = rhi::Format::BGRA8_UNORM;
        spec.vsync = c.vsync;
        SurfaceInfo surface { c.caps, c.formats, c.modes, true };
        // The spec is both request and result, so its fields are read back on failure too. With no
        // usable format they keep the requested values, and the empty mode list adds no vsync
        // warning to the error.
        EXPECT_EQ(FitSurfaceCapabilities(spec, surface), c.result) << c.what;
        EXPECT_EQ(spec.swapChainImageCount, c.expectedImages) << c.what;
        EXPECT_EQ(spec.maxFramesInFlight, c.expectedFrames) << c.what;
        EXPECT_EQ(spec.backBufferWidth, c.width) << c.what;
        EXPECT_EQ(spec.backBufferHeight, c.height) << c.what;
        EXPECT_EQ(spec.swapChainFormat, c.format) << c.what;
        EXPECT_EQ(spec.vsync, c.expectedVsync) << c.what;
        EXPECT_EQ(log.Text(), c.log) << c.what;
    }

    LogCapture log;
    DeviceSpecification spec;
    // The last member, true throughout the table, says whether the chosen queue family can
    // present. Without it the fit fails although format and modes would do.
    SurfaceInfo cannotPresent { Capabilities(1, 0), bgra, immediate, false };
    spec.swapChainFormat = rhi::Format::BGRA8_UNORM;
    EXPECT_FALSE(FitSurfaceCapabilities(spec, cannotPresent));
    EXPECT_TRUE(log.Contains("error: [Renderer] Selected queue family cannot present to the current surface\n"));
}

TEST(DeviceSelection, FeaturesOnlyAsReported)
{
    DeviceFeatures reported;
    reported.core.samplerAnisotropy = VK_TRUE;
    reported.core.wideLines = VK_TRUE;
    reported.vulkan12.timelineSemaphore = VK_TRUE;
    reported.vulkan12.samplerFilterMinmax = VK_TRUE;
    reported.vulkan13.synchronization2 = VK_TRUE;
    reported.vulkan13.dynamicRendering = VK_TRUE;

    DeviceFeatures enabled;
    // With true, a feature is enabled only if the device reports it, and the required ones it
    // lacks come back by name.
    std::vector<std::string> missing = SelectDeviceFeatures(reported, true, enabled);
    EXPECT_TRUE(enabled.core.samplerAnisotropy);
    EXPECT_TRUE(enabled.core.wideLines);
    EXPECT_TRUE(enabled.vulkan12.timelineSemaphore);
    EXPECT_TRUE(enabled.vulkan12.samplerFilterMinmax);
    EXPECT_TRUE(enabled.vulkan13.synchronization2);
    EXPECT_TRUE(enabled.vulkan13.dynamicRendering);
    EXPECT_FALSE(enabled.core.geometryShader);
    EXPECT_FALSE(enabled.vulkan12.descriptorIndexing);
    EXPECT_FALSE(enabled.vulkan12.bufferDeviceAddress);
    EXPECT_FALSE(enabled.vulkan11.storageBuffer16BitAccess);
    EXPECT_FALSE(enabled.vulkan13.maintenance4);
    // This counts the required features that are not reported above, so a change to the required
    // set changes the number.
    EXPECT_EQ(missing.size(), 16u);
    EXPECT_NE(std::find(missing.begin(), missing.end(), "descriptorIndexing"), missing.end());
    EXPECT_EQ(std::find(missing.begin(), missing.end(), "bufferDeviceAddress"), missing.end()); // optional: never named

    DeviceFeatures everything;
    // With false, unreported features are switched on as well, as geometryShader shows, but the
    // optional bufferDeviceAddress stays off until the device reports it.
    SelectDeviceFeatures(reported, false, everything);
    EXPECT_TRUE(everything.core.geometryShader);
    EXPECT_TRUE(everything.vulkan12.descriptorIndexing);
    EXPECT_FALSE(everything.vulkan12.bufferDeviceAddress);
}

} // namespace
} // namespace Tovin::Testing
