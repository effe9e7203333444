/*
 * Creates Vulkan device managers without a window and checks their enabled extensions and layers,
 * their log lines, their failure results and their state after shutdown. Each test starts from the
 * same headless specification, changes the fields it needs and reads the outcome back through the
 * manager and the fixture's log capture. Teardown rejects Vulkan reports left in that capture, so
 * a test that provokes them clears it before it ends.
 */
#include <cstdlib>

#include <gtest/gtest.h>
#include <vulkan/vulkan.hpp>

#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Platform/Vulkan/VulkanDeviceManager.h"

namespace Tovin::Testing {
namespace {

// Devices as the headless window makes them, with the validation layer and its report callback on; a
// test fails on any validation report it did not ask for.
class VulkanDeviceManagerTest : public ::testing::Test {
protected:
    static DeviceSpecification Headless()
    {
        DeviceSpecification spec;
        spec.headless = true;
        spec.debugRuntime = true;
        // Matched on the low 32 bits of a report's location. IgnoredLocationsCompareTheLow32Bits
        // depends on this value being in the list.
        spec.ignoredDebugReportLocations = { 0xC81AD50E };
        return spec;
    }

    // The 2 selects the Vulkan backend and comes back from GetGraphicsAPI. The static_casts to
    // VulkanDeviceManager further down hold only while it does.
    std::unique_ptr<DeviceManager> Make() { return DeviceManager::Create(2, nullptr); }

    // Runs after the test body, when the local manager is already destroyed, so reports raised
    // during destruction count as well.
    void TearDown() override { EXPECT_FALSE(m_Log.Contains("[Vulkan: location=")) << m_Log.Text(); }

    // As a fixture member it is built before the test body and destroyed after TearDown, so it
    // spans the whole life of the manager.
    LogCapture m_Log;
};

TEST_F(VulkanDeviceManagerTest, HeadlessOnLavapipe)
{
    std::unique_ptr<DeviceManager> manager = Make();
    ASSERT_TRUE(manager->CreateInstanceAndDevice(Headless())) << m_Log.Text();
    EXPECT_TRUE(manager->IsInstanceExtensionEnabled("VK_KHR_get_physical_device_properties2"));
    EXPECT_FALSE(manager->IsInstanceExtensionEnabled("VK_KHR_surface"));
    EXPECT_FALSE(manager->IsDeviceExtensionEnabled("VK_KHR_swapchain"));
    EXPECT_FALSE(manager->IsDeviceExtensionEnabled("VK_KHR_swapchain_mutable_format"));
    EXPECT_TRUE(manager->IsDeviceExtensionEnabled("VK_KHR_maintenance1"));
    EXPECT_TRUE(manager->IsLayerEnabled("VK_LAYER_KHRONOS_validation"));
    EXPECT_EQ(manager->GetSpecification().swapChainFormat, rhi::Format::RGBA8_UNORM); // headless keeps it
    EXPECT_EQ(manager->GetGraphicsAPI(), 2);

    const std::string renderer = manager->GetRendererString();
    // rfind with start position 0 can match only at the front, so this is a prefix test. Picking a
    // hardware driver instead of the software one fails here.
    EXPECT_EQ(renderer.rfind("llvmpipe (", 0), 0u) << renderer;
    EXPECT_TRUE(m_Log.Contains("info: Created Vulkan device: " + renderer + "\n"));
    // Features the software driver lacks are left out with a warning and creation still succeeds,
    // in contrast to UnsupportedFeaturesFailDeviceCreation.
    EXPECT_TRUE(m_Log.Contains("warning: Vulkan device does not support requested features: ")) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("descriptorIndexing"));
    EXPECT_TRUE(m_Log.Contains("info: Enabled Vulkan instance extensions:\ninfo:     VK_"));
    ASSERT_NE(manager->GetDevice(), nullptr);
    EXPECT_EQ(manager->GetDevice()->getGraphicsAPI(), rhi::GraphicsAPI::Vulkan);
    EXPECT_TRUE(manager->InitSurfaceCapabilities(VK_NULL_HANDLE)); // headless: nothing to check

    // Starts with two blank entries, so a size of 1 afterwards shows that the call replaces the
    // content instead of adding to it.
    std::vector<PhysicalDeviceInfo> adapters(2);
    ASSERT_TRUE(manager->EnumerateAdapters(adapters));
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].name, renderer);
    EXPECT_NE(adapters[0].physicalDevice, VK_NULL_HANDLE);

    // This getter appends: the entry put in beforehand has to stay at the front.
    std::vector<std::string> names { "kept" };
    manager->GetEnabledDeviceExtensions(names);
    EXPECT_EQ(names.front(), "kept");
    EXPECT_GT(names.size(), 1u);

    // The manager object stays usable after Shutdown: the device reads as null, the renderer
    // string is empty but not a null pointer, and enumeration returns false.
    manager->Shutdown();
    EXPECT_EQ(manager->GetDevice(), nullptr);
    EXPECT_STREQ(manager->GetRendererString(), "");
    EXPECT_FALSE(manager->EnumerateAdapters(adapters));
}

TEST_F(VulkanDeviceManagerTest, ValidationWrapperOutlivesTheManagersReference)
{
    DeviceSpecification spec = Headless();
    spec.nvrhiValidation = true;
    std::unique_ptr<DeviceManager> manager = Make();
    ASSERT_TRUE(manager->CreateInstanceAndDevice(spec));
    // A counted handle, so the test holds a second reference to the device next to the manager's
    // own.
    rhi::DeviceHandle held = manager->GetDevice();
    ASSERT_TRUE(held);
    // The wrapper refuses a zero-sized buffer before the backend sees it.
    m_Log.Clear();
    // A refused creation gives an empty handle and an error line. The log was cleared just before,
    // so a line from device creation cannot satisfy the second check.
    EXPECT_FALSE(held->createBuffer(rhi::BufferDesc { .byteSize = 0, .debugName = "Empty" }));
    EXPECT_TRUE(m_Log.Contains("error: ")) << m_Log.Text();
    // Let go before Shutdown, so the test holds no reference while the manager takes the device
    // down.
    held = nullptr;
    manager->Shutdown();
    EXPECT_EQ(manager->GetDevice(), nullptr);
}

TEST_F(VulkanDeviceManagerTest, UnsupportedFeaturesFailDeviceCreation)
{
    // The switch is static and outlives this manager. The creation check below is an EXPECT, not
    // an ASSERT, because an early return would leave the switch on for later tests.
    VulkanDeviceManager::SetRequestUnsupportedFeatures(true);
    DeviceSpecification spec = Headless();
    spec.debugRuntime = false; // the layer would report the request itself
    std::unique_ptr<DeviceManager> manager = Make();
    EXPECT_FALSE(manager->CreateInstanceAndDevice(spec));
    VulkanDeviceManager::SetRequestUnsupportedFeatures(false);
    EXPECT_TRUE(m_Log.Contains("error: Failed to create a Vulkan physical device, error code = VK_ERROR_FEATURE_NOT_PRESENT\n"))
        << m_Log.Text();
    EXPECT_EQ(manager->GetDevice(), nullptr);
    // Shutdown also has to work on a manager whose creation failed.
    manager->Shutdown();
}

TEST_F(VulkanDeviceManagerTest, ValidationReportsReachTheLog)
{
    std::unique_ptr<DeviceManager> manager = Make();
    ASSERT_TRUE(manager->CreateInstanceAndDevice(Headless()));
    auto* vulkan = static_cast<VulkanDeviceManager*>(manager.get());
    // Only the usage is filled in. The size stays 0, which Vulkan forbids, and that is the
    // violation expected below under VUID-VkBufferCreateInfo-size-00912.
    VkBufferCreateInfo info = VulkanSelection::Typed<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    VULKAN_HPP_DEFAULT_DISPATCHER.vkCreateBuffer(vulkan->GetVkDevice(), &info, nullptr, &buffer);
    // The layer reports the mistake but the driver may still hand out a buffer. Left alive, it
    // would be an undestroyed object when the device goes.
    if (buffer)
        VULKAN_HPP_DEFAULT_DISPATCHER.vkDestroyBuffer(vulkan->GetVkDevice(), buffer, nullptr);
    const std::string text = m_Log.Text();
    EXPECT_NE(text.find("warning: [Renderer] [Vulkan: location=0x"), std::string::npos) << text;
    EXPECT_NE(text.find("code=0, layerPrefix='Validation'] Validation Error: [ VUID-VkBufferCreateInfo-size-00912 ]"), std::string::npos)
        << text;
    manager->Shutdown();
    // The report was wanted here, and TearDown would fail the test if it stayed in the log.
    m_Log.Clear();
}

// TV_VK_VALIDATION=1 in the player: the layer's synchronization checks report a missing barrier.
TEST_F(VulkanDeviceManagerTest, DebugRuntimeChecksSynchronization)
{
    std::unique_ptr<DeviceManager> manager = Make();
    ASSERT_TRUE(manager->CreateInstanceAndDevice(Headless()));
    // The instance extension through which the layer's synchronization checks are switched on;
    // without it the hazard below would go unreported.
    EXPECT_TRUE(manager->IsInstanceExtensionEnabled("VK_EXT_validation_features"));
    rhi::IDevice* device = manager->GetDevice();
    rhi::TextureDesc desc;
    desc.width = desc.height = 4;
    desc.format = rhi::Format::RGBA8_UNORM;
    desc.debugName = "Cleared twice";
    rhi::TextureHandle texture = device->createTexture(desc);
    rhi::CommandListHandle list = device->createCommandList();
    list->open();
    list->clearTextureFloat(texture, rhi::AllSubresourceSet, rhi::Color {});
    // A second clear past the RHI, with no barrier after the first.
    auto* commandBuffer = list->getNativeObject(rhi::ObjectTypes::VK_CommandBuffer).as<VkCommandBuffer_T>();
    const VkClearColorValue color {};
    // One mip level and one array layer, both from 0: the same subresource the first clear wrote,
    // so the two writes overlap.
    const VkImageSubresourceRange range { VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1 };
    VULKAN_HPP_DEFAULT_DISPATCHER.vkCmdClearColorImage(commandBuffer, texture->getNativeObject(rhi::ObjectTypes::VK_Image).as<VkImage_T>(),
                                                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &color, 1, &range);
    list->close();
    rhi::ICommandList* lists[] = { list };
    device->executeCommandLists(lists, 1);
    // The GPU must be finished before the list and texture are released, and both are released
    // before Shutdown takes the device away.
    device->waitForIdle();
    EXPECT_TRUE(m_Log.Contains("SYNC-HAZARD-WRITE-AFTER-WRITE")) << m_Log.Text();
    list = nullptr;
    texture = nullptr;
    manager->Shutdown();
    m_Log.Clear();
}

TEST_F(VulkanDeviceManagerTest, IgnoredLocationsCompareTheLow32Bits)
{
    std::unique_ptr<DeviceManager> manager = Make();
    ASSERT_TRUE(manager->CreateInstanceAndDevice(Headless()));
    auto* vulkan = static_cast<VulkanDeviceManager*>(manager.get());
    m_Log.Clear();
    // Calls the callback directly to control the location. Both values share the low half
    // 0xC81AD50E; the second is what a negative 32-bit number becomes when widened to 64 bits.
    vulkan->OnDebugReport(0xC81AD50Eull, 0, "Validation", "ignored");
    vulkan->OnDebugReport(0xFFFFFFFFC81AD50Eull, 0, "Validation", "ignored, sign-extended");
    EXPECT_EQ(m_Log.Text(), "");
    // The low half 0x9D5B0D5C is not on the ignore list. The line prints all 64 bits in hex,
    // although only the low half is compared.
    vulkan->OnDebugReport(0xFFFFFFFF9D5B0D5Cull, 5, "Validation", "shown");
    EXPECT_EQ(m_Log.Text(), "warning: [Renderer] [Vulkan: location=0xffffffff9d5b0d5c code=5, layerPrefix='Validation'] shown\n\n");
    m_Log.Clear();
    manager->Shutdown();
}

TEST_F(VulkanDeviceManagerTest, MissingValidationLayerWarns)
{
    // The Vulkan loader searches VK_LAYER_PATH in place of its default directories, so an empty
    // directory there hides an installed validation layer.
    TempDirectory empty;
    const char* previous = std::getenv("VK_LAYER_PATH");
    // Copied into a string because the pointer from getenv may not survive the setenv that
    // follows.
    std::string saved = previous ? previous : "";
    setenv("VK_LAYER_PATH", empty.Path().c_str(), 1);
    std::unique_ptr<DeviceManager> manager = Make();
    // The result is only stored here, so that the environment is restored before any check runs.
    bool created = manager->CreateInstanceAndDevice(Headless());
    if (previous)
        setenv("VK_LAYER_PATH", saved.c_str(), 1);
    else
        unsetenv("VK_LAYER_PATH");
    EXPECT_TRUE(created);
    EXPECT_TRUE(m_Log.Contains("warning: Vulkan validation layers requested but not available. Install the vulkan-validationlayers "
                               "package for debug diagnostics.\n"))
        << m_Log.Text();
    EXPECT_FALSE(manager->IsLayerEnabled("VK_LAYER_KHRONOS_validation"));
    manager->Shutdown();
}

TEST_F(VulkanDeviceManagerTest, MissingRequiredInstanceExtensions)
{
    DeviceSpecification spec = Headless();
    // Given as b then a, while the expected message lists a before b: missing names are reported
    // in sorted order.
    spec.requiredInstanceExtensions = { "VK_TV_missing_b", "VK_TV_missing_a" };
    std::unique_ptr<DeviceManager> manager = Make();
    EXPECT_FALSE(manager->CreateInstanceAndDevice(spec));
    EXPECT_TRUE(m_Log.Contains("error: Cannot create a Vulkan instance because the following required extension(s) are not "
                               "supported:\n  - VK_TV_missing_a\n  - VK_TV_missing_b\n"))
        << m_Log.Text();
    EXPECT_EQ(manager->GetDevice(), nullptr);
    manager->Shutdown();
}

} // namespace
} // namespace Tovin::Testing
