#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/Platform/Vulkan/VulkanDeviceManager.h"

namespace Tovin::Testing {
namespace {

TEST(DeviceManager, UnsupportedGraphicsApi)
{
    LogCapture log;
    EXPECT_EQ(DeviceManager::Create(7, nullptr), nullptr);
    EXPECT_EQ(log.Text(), "error: DeviceManager::Create: Unsupported Graphics API 7\n");
}

TEST(DeviceManagerDeathTest, MissingLoaderIsFatal)
{
    EXPECT_EXIT(
        {
            VulkanDeviceManager::SetLoaderName("libvulkan-not-installed.so.1");
            DeviceManager::Create(2, nullptr);
        },
        testing::ExitedWithCode(1), "Verify Failed \\(Tovin/src/Tovin/Platform/Vulkan/VulkanDeviceManager:[0-9]+\\) : Failed to load vulkan library!");
}

} // namespace
} // namespace Tovin::Testing
