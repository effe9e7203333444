/*
 * Checks what DeviceManager reports when no device can be created, and how graphics-device
 * messages reach the log. The tests capture log text in a LogCapture and compare it whole, so an
 * extra line fails them just as a missing one does. The log's tag settings outlive a test, so a
 * test that changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "Support/LogCapture.h"
#include "Tovin/Core/Log.h"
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

// Graphics-device messages reach the untagged log at the level of their severity; unknown severities none.
TEST(DeviceManager, MessagesAreLoggedAtTheirSeverity)
{
    LogCapture log;
    DefaultMessageCallback& callback = DefaultMessageCallback::GetInstance();
    for (uint8_t severity : {0, 1, 2, 3, 7})
        callback.message(rhi::MessageSeverity(severity), fmt::format("message {}", severity).c_str());
    EXPECT_EQ(log.Text(), "info: message 0\nwarning: message 1\nerror: message 2\ncritical: message 3\n");
}

TEST(DeviceManager, TheDisabledUntaggedLogHidesEveryLine)
{
    const Log::TagTable tags = Log::GetTagFilterTable();
    Log::SetTagSettings("", {false, LogSeverity::Trace});
    LogCapture log;
    DefaultMessageCallback::GetInstance().message(rhi::MessageSeverity::Error, "hidden");
    EXPECT_EQ(DeviceManager::Create(7, nullptr), nullptr);
    Log::SetTagFilterTable(tags);
    EXPECT_EQ(log.Text(), "");
}

TEST(DeviceManagerDeathTest, MissingLoaderIsFatal)
{
    // The statement runs in a child process, so neither the changed loader name nor the exit
    // reaches the other tests.
    EXPECT_EXIT(
        {
            VulkanDeviceManager::SetLoaderName("libvulkan-not-installed.so.1");
            DeviceManager::Create(2, nullptr);
        },
        testing::ExitedWithCode(1), "Verify Failed \\(Tovin/src/Tovin/Platform/Vulkan/VulkanDeviceManager:[0-9]+\\) : Failed to load vulkan library!");
}

} // namespace
} // namespace Tovin::Testing
