/*
 * Tests the capture pool on the null device, where a painter supplies each camera's colour. They
 * cover the capture itself, the reuse of one renderer for each size, the dropping of renderers
 * when the scene changes or stops, and the refusal of bad requests before anything is allocated.
 * Two tests do without the fixture: one has a painter that yields no final image, the other feeds
 * hand-made half floats straight to the conversion. The last test uses the process-wide pool,
 * which the scene's runtime stop must empty.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Recording/CaptureTestSupport.h"
#include "Recording/RecordingTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Recording/GrpcCapture.h"
#include "Tovin/Recording/GrpcCapturePool.h"
#include "Tovin/Recording/SceneRecording.h"
#include "Tovin/Renderer/SceneRenderer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Captures on the null device; the painter gives each camera its colour.
class GrpcCapturePoolTest : public RecordingTest {
protected:
    // The order of these members matters: the camera is made in the scene, and destruction runs
    // backwards, so the pool goes before the scene and the painter.
    ScopedCameraPainter m_Painter;
    Ref<Scene> m_Scene = Ref<Scene>::Create("Capture");
    Entity m_Camera = AddCamera(*m_Scene, "Camera", {0.5f, 0.25f, 0.75f});
    GrpcCapturePool m_Pool;
};

} // namespace

TEST_F(GrpcCapturePoolTest, CapturesTheFinalImageAsRgba8)
{
    const CaptureResult result = m_Pool.Capture(m_Scene, m_Camera, 64, 48);
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(result.Width, 64u);
    EXPECT_EQ(result.Height, 48u);
    EXPECT_EQ(result.Stride, 256u);
    // Half floats become bytes by cutting off: 0.5 * 255 = 127.5 gives 127.
    EXPECT_TRUE(AllPixels(result.Data, 64 * 48, {127, 63, 191, 255}));

    const SceneRenderer* renderer = m_Pool.GetRenderer(64, 48);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSpecification().NumShadowCascades, 4u);
    // The casts are needed because GetRenderer() returns a pointer to const while these getters
    // are not const; the test only reads through them.
    auto& options = const_cast<SceneRenderer*>(renderer)->GetOptions();
    EXPECT_FALSE(options.EnableGTAO);
    EXPECT_FALSE(options.EnableSSR);
    EXPECT_FALSE(options.ShowGrid);
    EXPECT_FALSE(const_cast<SceneRenderer*>(renderer)->GetBloomSettings().Enabled);
}

// Each frame is copied out before the next capture of the size reuses the renderer.
TEST_F(GrpcCapturePoolTest, OneRendererPerSizeSharedByCameras)
{
    Entity other = AddCamera(*m_Scene, "Other", {1.25f, -2.5f, 0.125f});
    const CaptureResult first = m_Pool.Capture(m_Scene, m_Camera, 64, 48);
    ASSERT_TRUE(first.Ok);
    // Checked before the second capture, which uses the same renderer and size again.
    EXPECT_TRUE(AllPixels(first.Data, 64 * 48, CameraBytes({0.5f, 0.25f, 0.75f})));
    const SceneRenderer* renderer = m_Pool.GetRenderer(64, 48);
    const CaptureResult second = m_Pool.Capture(m_Scene, other, 64, 48);
    ASSERT_TRUE(second.Ok);
    EXPECT_TRUE(AllPixels(second.Data, 64 * 48, CameraBytes({1.25f, -2.5f, 0.125f})));
    EXPECT_EQ(m_Pool.GetEntryCount(), 1u);
    // The count alone would also hold if the renderer had been replaced; the same address shows
    // that it was reused.
    EXPECT_EQ(m_Pool.GetRenderer(64, 48), renderer);

    ASSERT_TRUE(m_Pool.Capture(m_Scene, other, 32, 32).Ok);
    EXPECT_EQ(m_Pool.GetEntryCount(), 2u);
    // Width in the upper 32 bits, height in the lower, so 64 x 48 and 48 x 64 get different keys.
    EXPECT_EQ(GrpcCapturePool::Key(64, 48), (uint64_t(64) << 32) | 48u);
}

TEST_F(GrpcCapturePoolTest, AnotherSceneDropsTheCachedRenderersFirst)
{
    ASSERT_TRUE(m_Pool.Capture(m_Scene, m_Camera, 64, 48).Ok);
    // Two sizes are cached first. If the new scene only reused the 64 x 48 entry, the count below
    // would stay 2 instead of 1.
    ASSERT_TRUE(m_Pool.Capture(m_Scene, m_Camera, 32, 32).Ok);
    Ref<Scene> next = Ref<Scene>::Create("Next");
    Entity camera = AddCamera(*next, "Camera", {0.5f, 0.25f, 0.75f});
    ASSERT_TRUE(m_Pool.Capture(next, camera, 64, 48).Ok);
    EXPECT_EQ(m_Pool.GetEntryCount(), 1u);
    EXPECT_TRUE(m_Pool.IsBoundTo(next.Raw()));
    EXPECT_FALSE(m_Pool.IsBoundTo(m_Scene.Raw()));
}

TEST_F(GrpcCapturePoolTest, RefusedRequestsCaptureNothing)
{
    Entity gone = m_Scene->CreateEntity("Gone");
    // The handle is kept after the entity is destroyed, which makes it the invalid one used below.
    m_Scene->DestroyEntity(gone);
    Entity noCamera = m_Scene->CreateEntity("NoCamera");
    struct Case {
        const char* Name;
        bool NullScene;
        Entity Camera;
        int32_t Width, Height;
        const char* Logged; // null: nothing logged
    };
    // A missing scene, a dead entity and a zero size are refused silently; the others log an
    // error. 100000 * 100000 * 4 bytes is 40 GB and must not be computed in 32 bits. 16385 is one
    // above the limit, and 16384 is accepted after the loop.
    const Case cases[] = {
        {"null scene", true, m_Camera, 64, 48, nullptr},
        {"invalid entity", false, gone, 64, 48, nullptr},
        {"zero width", false, m_Camera, 0, 48, nullptr},
        {"negative width", false, m_Camera, -1, 48, "invalid size -1x48"},
        {"40 GB", false, m_Camera, 100000, 100000, "invalid size 100000x100000"},
        {"above the device's largest image", false, m_Camera, 16385, 16, "invalid size 16385x16"},
        {"no camera component", false, noCamera, 64, 48, "has no CameraComponent"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that one case's message cannot satisfy the next.
        LogCapture log;
        const CaptureResult result = m_Pool.Capture(c.NullScene ? nullptr : m_Scene, c.Camera, c.Width, c.Height);
        EXPECT_FALSE(result.Ok) << c.Name;
        EXPECT_EQ(result.Data, nullptr) << c.Name;
        // A refused result carries no sizes either, so a caller cannot walk over a null pointer
        // with them.
        EXPECT_EQ(result.Width + result.Height + result.Stride, 0u) << c.Name;
        if (c.Logged)
            EXPECT_TRUE(log.Contains("error: [Grpc] GrpcCapturePool::Capture — ") && log.Contains(c.Logged))
                << c.Name << log.Text();
        else
            EXPECT_EQ(log.Text(), "") << c.Name;
        // The pool is shared by all cases, so an entry left by any earlier one would show here
        // too.
        EXPECT_EQ(m_Pool.GetEntryCount(), 0u) << c.Name << ": no renderer or buffer made";
    }
    // The largest image the device takes is accepted.
    EXPECT_TRUE(m_Pool.Capture(m_Scene, m_Camera, 16384, 1).Ok);
}

TEST(GrpcCapturePoolPainterTest, MissingFinalImageFails)
{
    // Set up by hand because the fixture's painter always gives an image. Declared first, the
    // renderer outlives the scene and the pool.
    NullRendererScope renderer;
    // With true the painter leaves the renderer without a final image.
    ScopedCameraPainter lost(true);
    Ref<Scene> scene = Ref<Scene>::Create("Capture");
    Entity camera = AddCamera(*scene, "Camera", {});
    GrpcCapturePool pool;
    LogCapture log;
    EXPECT_FALSE(pool.Capture(scene, camera, 64, 48).Ok);
    EXPECT_TRUE(log.Contains("error: [Grpc] GrpcCapturePool::Capture — GetFinalPassImage() returned null/invalid for 64x48"))
        << log.Text();
}

// Rows are read at the readback's own pitch (here 3 pixels of 2 used); channels clamp to [0, 1], NaN gives 0.
TEST(GrpcCapturePoolConvertTest, ConvertsHalvesAtTheReadbackPitch)
{
    // The padding is +inf, which would convert to 255, so a row read at the wrong pitch gives
    // visibly wrong bytes.
    const uint16_t two = 0x4000, minusHalf = 0xB800, half = 0x3800, nan = 0x7E00, one = 0x3C00, pad = 0x7C00;
    const uint16_t halves[] = {
        two, minusHalf, half, nan, half, half, half, one, pad, pad, pad, pad, // row 0
        nan, two, minusHalf, half, one, one, one, one, pad, pad, pad, pad,    // row 1
    };
    // No pitch is passed, so it has to come from the size: 48 bytes over 2 rows is 24 a row, of
    // which 2 pixels * 8 bytes = 16 are used.
    Buffer readback(halves, sizeof(halves));
    uint8_t pixels[2 * 2 * 4] = {};
    GrpcCapturePool::ConvertReadback(readback, 2, 2, pixels);
    // The first pixel traced: 2.0 clamps to 255, -0.5 to 0, 0.5 gives 127 and NaN gives 0, in
    // alpha as well.
    const uint8_t expected[] = {255, 0, 127, 0, 127, 127, 127, 255, 0, 255, 0, 127, 255, 255, 255, 255};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), pixels));
}

// The shared pool lets the renderers of a stopped scene go, so the scene goes with its last owner.
TEST_F(GrpcCapturePoolTest, RuntimeStopOfTheBoundSceneEmptiesTheSharedPool)
{
    // This pool outlives the test, unlike m_Pool, so a scene it kept would stay alive into later
    // tests.
    GrpcCapturePool& shared = GrpcCapture::GetPool();
    ASSERT_TRUE(shared.Capture(m_Scene, m_Camera, 64, 48).Ok);
    Ref<Scene> other = Ref<Scene>::Create("Other");
    SceneRecording::OnRuntimeStop(*other);
    EXPECT_EQ(shared.GetEntryCount(), 1u) << "another scene's stop leaves the pool alone";

    // Taken while the scene exists; it is needed for the lookup after the last reference is gone.
    const UUID id = m_Scene->GetUUID();
    SceneRecording::OnRuntimeStop(*m_Scene);
    EXPECT_EQ(shared.GetEntryCount(), 0u);
    EXPECT_FALSE(shared.HasBoundScene());
    m_Scene = nullptr;
    EXPECT_EQ(Scene::GetScene(id), nullptr) << "nothing in the pool keeps the scene";
}
