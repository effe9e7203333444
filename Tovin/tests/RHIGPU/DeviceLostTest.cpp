/*
 * Wraps the fixture's Vulkan handles in a second device whose queue results are overridden to
 * report a lost device, then submits empty lists to it. Each submission must return 0, the waits
 * must still come back, and the device must have sent exactly one fatal message.
 */
#include "RHIGPU/GpuFixture.h"
#include "RHI/RecordingCallback.h"
#include "Tovin/RHI/Vulkan/VulkanDevice.h"

using namespace rhi;

namespace {

int DeviceLost(const char*) { return -4; } // VK_ERROR_DEVICE_LOST

class DeviceLostTest : public Tovin::Testing::GpuTest {};

} // namespace

TEST_F(DeviceLostTest, LossIsReportedOnceAndLaterWaitsReturn)
{
    // A second device over the fixture's handles whose queue reports the loss.
    Tovin::Testing::RecordingCallback messages;
    vulkan::DeviceDesc desc;
    // A recorder of its own, since TearDown fails the test on messages left in the fixture's.
    desc.errorCB = &messages;
    desc.instance = m_Device->getNativeObject(ObjectTypes::VK_Instance).as<void>();
    desc.physicalDevice = m_Device->getNativeObject(ObjectTypes::VK_PhysicalDevice).as<void>();
    desc.device = m_Device->getNativeObject(ObjectTypes::VK_Device).as<void>();
    desc.graphicsQueue = m_Device->getNativeObject(ObjectTypes::VK_Queue).as<void>();
    desc.graphicsQueueIndex = 0;
    desc.queueResultOverride = DeviceLost;
    DeviceHandle lost = vulkan::CreateDevice(desc);
    ASSERT_TRUE(lost);
    CommandListHandle list = lost->createCommandList();
    // Three rounds on one list: a report for each failed submission would leave three messages
    // where one is accepted.
    for (int i = 0; i < 3; ++i) {
        list->open();
        list->close();
        ICommandList* lists[] = {list};
        EXPECT_EQ(lost->executeCommandLists(lists, 1), 0u);
        lost->waitForIdle();
    }
    EventQueryHandle event = lost->createEventQuery();
    lost->setEventQuery(event, CommandQueue::Graphics);
    lost->waitEventQuery(event);
    const auto reports = messages.Take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].severity, MessageSeverity::Fatal);
    EXPECT_NE(reports[0].text.find("device was lost"), std::string::npos);
}
