#include <optional>

#include <gtest/gtest.h>

#include "Recording/CaptureTestSupport.h"
#include "Renderer/LavapipeRenderer.h"
#include "Scene/SceneTestSupport.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Recording/GrpcCapturePool.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The pool on lavapipe: the final image's copy to the host and its row pitch come from a real Vulkan device.
class GrpcCapturePoolGpuTest : public RendererOnLavapipe {
protected:
    void TearDown() override
    {
        // The renderers and the scene's GPU objects go before the device.
        m_Pool.reset();
        m_Scene = nullptr;
        m_Assets.reset();
        if (m_Manager)
            RendererOnLavapipe::TearDown();
    }

    std::optional<ScopedRuntimeAssets> m_Assets {std::in_place};
    ScopedCameraPainter m_Painter;
    Ref<Scene> m_Scene = Ref<Scene>::Create("Capture");
    std::optional<GrpcCapturePool> m_Pool {std::in_place};
};

} // namespace

TEST_F(GrpcCapturePoolGpuTest, CamerasOfOneSizeShareARendererAndKeepTheirColours)
{
    Entity front = AddCamera(*m_Scene, "Front", {0.5f, 0.25f, 0.75f});
    Entity side = AddCamera(*m_Scene, "Side", {1.25f, -2.5f, 0.125f});
    const CaptureResult first = m_Pool->Capture(m_Scene, front, 64, 48);
    ASSERT_TRUE(first.Ok);
    EXPECT_EQ(first.Stride, 256u);
    EXPECT_TRUE(AllPixels(first.Data, 64 * 48, {127, 63, 191, 255}));
    const CaptureResult second = m_Pool->Capture(m_Scene, side, 64, 48);
    ASSERT_TRUE(second.Ok);
    EXPECT_TRUE(AllPixels(second.Data, 64 * 48, CameraBytes({1.25f, -2.5f, 0.125f})));
    EXPECT_EQ(m_Pool->GetEntryCount(), 1u);

    const CaptureResult small = m_Pool->Capture(m_Scene, side, 30, 7); // rows narrower than the device's pitch
    ASSERT_TRUE(small.Ok);
    EXPECT_TRUE(AllPixels(small.Data, 30 * 7, CameraBytes({1.25f, -2.5f, 0.125f})));
    EXPECT_EQ(m_Pool->GetEntryCount(), 2u);
}

TEST_F(GrpcCapturePoolGpuTest, SizesAboveTheDevicesLargestImageAreRefused)
{
    const uint32_t largest = Device()->getLimits().maxImageDimension2D;
    EXPECT_GE(largest, 4096u);
    Entity camera = AddCamera(*m_Scene, "Camera", {});
    LogCapture log;
    EXPECT_FALSE(m_Pool->Capture(m_Scene, camera, int32_t(largest) + 1, 16).Ok);
    EXPECT_TRUE(log.Contains(fmt::format("GrpcCapturePool::Capture — invalid size {}x16", largest + 1))) << log.Text();
    EXPECT_EQ(m_Pool->GetEntryCount(), 0u);
}
