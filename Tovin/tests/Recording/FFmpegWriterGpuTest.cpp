#include <optional>

#include <gtest/gtest.h>

#include "Recording/CameraVideoSession.h"
#include "Renderer/LavapipeRenderer.h"
#include "Scene/SceneTestSupport.h"
#include "Support/TestSupport.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The camera writer on lavapipe: the copies, event queries and maps of a real Vulkan device.
class FFmpegWriterGpuTest : public RendererOnLavapipe {
protected:
    void SetUp() override
    {
        if (!HasRealFFmpeg())
            GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
        RendererOnLavapipe::SetUp();
        FFmpegLocator::ResetForTesting();
        m_Video.Arm(m_Dir.Path() / "session");
    }
    void TearDown() override
    {
        FFmpegLocator::ResetForTesting();
        // The scene's GPU objects go before the device.
        m_Video.Scene = nullptr;
        m_Assets.reset();
        if (m_Manager)
            RendererOnLavapipe::TearDown();
    }

    std::optional<ScopedRuntimeAssets> m_Assets {std::in_place};
    TempDirectory m_Dir;
    CameraVideoSession m_Video;
};

} // namespace

TEST_F(FFmpegWriterGpuTest, PaintedFramesReachTheFileInOrder)
{
    ScopedFramePainter painter({3});
    const std::vector<Data::EpisodeVideoInfo> infos = m_Video.Record({{0, 45}});
    EXPECT_EQ(infos[0].ToTimestamp, 1.5);
    EXPECT_EQ(ProbeVideo(m_Video.File(0, 0))["nb_read_frames"], "45");
    const std::vector<uint8_t> rgb = DecodeRgb(m_Video.File(0, 0));
    ASSERT_EQ(rgb.size(), size_t(45) * 64 * 48 * 3);
    for (uint32_t k = 0; k < 45; ++k)
        EXPECT_LE(PaintedDifference(rgb, k, k == 3 ? 2 : k), 4) << "frame " << k;
}
