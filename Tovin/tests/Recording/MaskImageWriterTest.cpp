/*
 * Checks how target boxes in a scene become white rectangles in a mask image and how those images
 * reach a video. The rasteriser tests call MaskRasteriser directly with a matrix and compare pixel
 * rectangles. The writer tests share a fixture scene with an orthographic camera: Initialize finds
 * the targets, WriteFrame queues masks, and StartSession and StopSession get them encoded. The
 * last test decodes the finished video and compares its pixels with a rectangle worked out by
 * hand.
 */
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "Recording/RecordingTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Recording/MaskRaster.h"
#include "Tovin/Recording/Writers/MaskImageWriter.h"
#include "Tovin/Scene/Components/RenderComponents.h"
#include "VideoTestSupport.h"

using namespace Tovin;
using namespace Tovin::Data;
using namespace Tovin::Testing;

namespace {

// Orthographic from -1 to 1 on both axes, so a point (x, y) lands at ((x + 1) 50, (1 - y) 50) of 100 x 100.
const glm::mat4 kOrtho = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);

} // namespace

TEST(MaskRasteriserTest, BoxesBecomeTheirProjectedBoundsRoundedOutwardsAndClamped)
{
    struct Case {
        const char* Name;
        glm::mat4 Matrix;
        MaskBox Box;
        MaskRect Expected;
    };
    // "ahead" spans x 0.05 to 0.15, which is pixels 52.5 to 57.5 and rounds outwards to 52 and 58;
    // its y span of 0.15 to 0.25 gives 37.5 to 42.5, so 37 and 43. "behind" has a positive z, at
    // the back of a camera that looks down negative z, and yields the empty rectangle. "partly
    // outside" reaches pixel 102.5 and is cut at 100.
    const Case cases[] = {
        {"ahead", kOrtho, {{0.1f, 0.2f, -1.0f}, {0.05f, 0.05f, 0.05f}}, {52, 37, 58, 43}},
        {"behind", glm::perspective(1.0f, 1.0f, 0.1f, 10.0f), {{0.0f, 0.0f, 2.0f}, {0.5f, 0.5f, 0.5f}}, {0, 0, 0, 0}},
        {"partly outside", kOrtho, {{0.95f, -0.95f, -1.0f}, {0.1f, 0.1f, 0.1f}}, {92, 92, 100, 100}},
    };
    MaskRasteriser rasteriser(1);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(rasteriser.Rectangle(test.Matrix, test.Box, 100, 100, false), test.Expected);
    }

    // These two boxes do not overlap, so their areas of 36 and 64 pixels simply add up. White is
    // counted in bytes, three to a pixel.
    MaskFrameRequest request {0, 100, 100, kOrtho, {cases[0].Box, cases[2].Box}};
    const std::vector<uint8_t>& mask = rasteriser.Rasterise(request, false);
    size_t white = 0;
    for (size_t i = 0; i < 100 * 100 * 3; ++i)
        white += mask[i] == 255;
    EXPECT_EQ(white, size_t(6 * 6 + 8 * 8) * 3);
    // X0 and Y0 belong to the rectangle, X1 and Y1 are the first column and row past it.
    EXPECT_EQ(mask[(37 * 100 + 52) * 3], 255);
    EXPECT_EQ(mask[(43 * 100 + 58) * 3], 0);
}

TEST(MaskRasteriserTest, JitterScalesEachRectangleAboutItsCentre)
{
    const MaskBox box {{0.0f, 0.0f, -1.0f}, {0.5f, 0.25f, 0.1f}}; // 50 x 25 pixels about (50, 50)
    // Equal seeds give equal sequences only while both rasterisers are called equally often, so
    // the loop calls each once per round.
    MaskRasteriser first(7), second(7);
    for (int i = 0; i < 50; ++i) {
        const MaskRect rect = first.Rectangle(kOrtho, box, 100, 100, true);
        EXPECT_EQ(second.Rectangle(kOrtho, box, 100, 100, true), rect) << "a fixed seed repeats";
        const int width = rect.X1 - rect.X0, height = rect.Y1 - rect.Y0;
        // The scale stays within about a tenth either way, 45 to 55 for a width of 50, and one
        // more pixel is allowed for rounding to whole pixels.
        EXPECT_GE(width, 45 - 1);
        EXPECT_LE(width, 55 + 1);
        EXPECT_GE(height, 22 - 1);
        EXPECT_LE(height, 28 + 1);
        EXPECT_NEAR((rect.X0 + rect.X1) / 2.0, 50.0, 1.0);
        EXPECT_NEAR((rect.Y0 + rect.Y1) / 2.0, 50.0, 1.0);
    }
}

namespace {

class MaskImageWriterTest : public RecordingTest {
protected:
    // The view is 2 units high on a square 64 pixel image, so one unit covers 32 pixels. Jitter is
    // off because it would move the edges that the pixel test computes.
    void SetUp() override
    {
        m_Camera = m_Scene->CreateEntity("Camera");
        SceneCamera& camera = m_Camera.AddComponent<CameraComponent>().Camera;
        camera.SetOrthographic(2.0f, 0.1f, 10.0f);
        camera.SetViewport(0, 0, 64, 64);
        m_Config.Cameras = {RecordedCamera(m_Camera, "front", 64, 64)};
        m_Config.EnableMaskJitter = false;
        // The state holds a raw pointer, so m_Scene has to keep the scene alive for as long as a
        // writer uses the state.
        m_State.Scene = m_Scene.Raw();
        m_State.SessionDirectory = m_Dir.Path() / "session";
    }

    Entity AddTarget(const std::string& tag, glm::vec3 position)
    {
        Entity entity = m_Scene->CreateEntity(tag);
        entity.GetComponent<TransformComponent>().Translation = position;
        return entity;
    }
    // The folder name contains "front", the camera name given in SetUp; change both together.
    std::filesystem::path File() const { return m_State.SessionDirectory / "videos/observation.masks.front/chunk-000/file-000.mp4"; }

    Ref<Scene> m_Scene = Ref<Scene>::Create("Masks");
    Entity m_Camera;
    TempDirectory m_Dir;
    ObserverConfig m_Config;
    DataState m_State;
};

} // namespace

TEST_F(MaskImageWriterTest, OnlyExactTagsAreTargets)
{
    AddTarget("Red Block", {});
    AddTarget("red block", {});
    AddTarget("Red Block ", {});
    AddTarget("Dropbox", {});
    MaskImageWriter writer;
    LogCapture log;
    ASSERT_TRUE(writer.Initialize(&m_State, m_Config, 0));
    std::map<std::string, glm::vec3> targets;
    // Keying by tag would hide a target cached twice, which the count of 2 in the log line below
    // would still reveal. The rejected tags differ from "Red Block" by case or by a trailing
    // space.
    for (const MaskTarget& target : writer.GetTargets())
        targets[target.Target.GetComponent<TagComponent>().Tag] = target.HalfExtents;
    const std::map<std::string, glm::vec3> expected {{"Red Block", {0.02f, 0.02f, 0.02f}}, {"Dropbox", {0.06f, 0.02f, 0.06f}}};
    EXPECT_EQ(targets, expected);
    EXPECT_NE(log.ConsoleText().find("MaskImageWriter cached 2 targets"), std::string::npos);
}

TEST_F(MaskImageWriterTest, EveryQueuedMaskIsWrittenWhereAParentedCameraSeesItsTarget)
{
    if (!HasRealFFmpeg())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
    FFmpegLocator::ResetForTesting();
    // The camera sits under a parent moved 0.5 along x; the block at x = 0.5 is straight ahead of it.
    Entity parent = m_Scene->CreateEntity("Rig");
    // If the parent's transform were ignored, the block would appear at x = 32 + 0.5 * 32 = 48
    // instead of the image centre at 32.
    parent.GetComponent<TransformComponent>().Translation = {0.5f, 0.0f, 0.0f};
    m_Camera.SetParent(parent);
    m_Camera.GetComponent<TransformComponent>().Translation = {0.0f, 0.0f, 1.0f};
    AddTarget("Dropbox", {0.5f, 0.0f, 0.0f});
    {
        // The inner scope destroys the writer before the file is probed and decoded.
        MaskImageWriter writer;
        ASSERT_TRUE(writer.Initialize(&m_State, m_Config, 0));
        writer.BeginEpisode(0);
        for (uint32_t k = 0; k < 20; ++k)
            writer.WriteFrame({}, k); // all queued before the thread starts
        writer.StartSession();
        writer.StopSession();
    }
    EXPECT_EQ(ProbeVideo(File())["nb_read_frames"], "20");
    // Dropbox half extents 0.06 x 0.02 on a 2-unit-wide view of 64 pixels: x 30.08..33.92, y 31.36..32.64.
    const std::vector<uint8_t> rgb = DecodeRgb(File());
    ASSERT_EQ(rgb.size(), size_t(20) * 64 * 64 * 3);
    // The computed edges rounded outwards, with the far edges exclusive.
    const MaskRect rect {30, 31, 34, 33};
    for (size_t frame : {size_t(0), size_t(19)}) {
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint8_t value = rgb[((frame * 64 + y) * 64 + x) * 3];
                // Video compression smears edges, so a band of two pixels around the rectangle is
                // not judged.
                const bool outside = x < rect.X0 - 2 || x >= rect.X1 + 2 || y < rect.Y0 - 2 || y >= rect.Y1 + 2;
                // Columns shrink by one on both sides, leaving 31 and 32. Rows are not shrunk,
                // because the rectangle is two rows high and nothing would remain to test.
                const bool inside = x >= rect.X0 + 1 && x < rect.X1 - 1 && y >= rect.Y0 && y < rect.Y1;
                if (outside)
                    EXPECT_LE(value, 127) << x << "," << y;
                if (inside)
                    EXPECT_GT(value, 127) << x << "," << y;
            }
        }
    }
    FFmpegLocator::ResetForTesting();
}
