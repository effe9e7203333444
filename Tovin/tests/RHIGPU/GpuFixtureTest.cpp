#include <cstdlib>

#include <vulkan/vulkan.hpp>

#include "RHIGPU/GpuFixture.h"

using namespace rhi;

namespace {

class GpuFixtureTest : public Tovin::Testing::GpuTest {};

// The validation layer named a second time by the environment, as a developer's shell may have it.
class OutsideLayerTest : public Tovin::Testing::GpuTest {
protected:
    void SetUp() override
    {
        setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 1);
        GpuTest::SetUp();
        unsetenv("VK_INSTANCE_LAYERS");
    }
};

} // namespace

TEST_F(GpuFixtureTest, SynchronizationValidationIsOn)
{
    // A second clear recorded past the RHI, with no barrier after the first: a write-after-write hazard
    // that only synchronization validation reports.
    TextureHandle texture = MakeTexture(Format::RGBA8_UNORM, 4, 4, "Cleared twice");
    Run([&](ICommandList* list) {
        list->clearTextureFloat(texture, AllSubresourceSet, Color{1.f, 0.f, 0.f, 1.f});
        auto* commandBuffer = list->getNativeObject(ObjectTypes::VK_CommandBuffer).as<VkCommandBuffer_T>();
        auto* image = texture->getNativeObject(ObjectTypes::VK_Image).as<VkImage_T>();
        const VkClearColorValue color{};
        const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        VULKAN_HPP_DEFAULT_DISPATCHER.vkCmdClearColorImage(commandBuffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                                           &color, 1, &range);
    });
    bool hazard = false;
    for (const std::string& report : TakeReports())
        hazard |= report.find("SYNC-HAZARD-WRITE-AFTER-WRITE") != std::string::npos;
    EXPECT_TRUE(hazard);
}

TEST_F(OutsideLayerTest, LoaderNoticesAreNotFailures)
{
    TextureHandle texture = MakeTexture(Format::RGBA8_UNORM, 2, 2, "Plain");
    Run([&](ICommandList* list) { list->clearTextureFloat(texture, AllSubresourceSet, Color{0.f, 0.f, 1.f, 1.f}); });
    EXPECT_EQ(ReadBack(texture), (std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
    EXPECT_TRUE(TakeReports().empty());
}
