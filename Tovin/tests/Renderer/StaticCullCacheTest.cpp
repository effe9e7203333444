#include <gtest/gtest.h>

#include <array>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Renderer/SceneRenderer/ShadowCascades.h"
#include "Tovin/Renderer/SceneRenderer/StaticCullCache.h"

using namespace Tovin;

namespace {

glm::mat4 At(float x) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 0.0f)); }

// A camera that holds x <= 5, cascade 0 that holds x >= 0, cascade 1 everything, and a spot that holds x <= 2.
struct Volumes {
    PackedPlanes Camera;
    std::array<ShadowCasterVolume, 2> Cascades{};
    std::array<PackedPlanes, 2> PackedCascades{};
    std::array<SpotShadowCandidate, 1> Spots{};

    Volumes()
    {
        const glm::vec4 camera = {-1.0f, 0.0f, 0.0f, 5.0f};
        Camera = PackedPlanes::Pack(&camera, 1);
        Cascades[0].Planes[0] = {1.0f, 0.0f, 0.0f, 0.0f};
        Cascades[0].PlaneCount = 1;
        for (size_t c = 0; c < Cascades.size(); c++)
            PackedCascades[c] = PackedPlanes::Pack(Cascades[c].Planes, Cascades[c].PlaneCount);
        Spots[0].Planes.fill(glm::vec4(0.0f));
        Spots[0].Planes[0] = {-1.0f, 0.0f, 0.0f, 2.0f};
    }
    CullVolumes Get() const { return {&Camera, {Cascades, Spots, true, PackedCascades}}; }
};

// What a submission tests without the cache.
StaticCullCache::Answer Tested(const glm::mat4& world, const BoxSphere& box, bool casts, const CullVolumes& volumes)
{
    const BoundingSphere sphere = WorldBoundingSphere(box, world);
    StaticCullCache::Answer answer;
    answer.Visible = !volumes.Camera || volumes.Camera->ContainsSphere(sphere.Centre, sphere.Radius);
    if (casts)
        answer.Masks = SceneDrawLists::ShadowReach(sphere, volumes.Shadows);
    return answer;
}

// The instance buffers a renderer's frames fill in turn: one, or three that go round as the upload hands
// them back.
struct Buffers {
    std::vector<InstanceRows> Rows;
    size_t Frame = 0;

    explicit Buffers(size_t count) : Rows(count) {}
    // The next frame's buffer, emptied.
    InstanceRows& Next()
    {
        InstanceRows& rows = Rows[Frame++ % Rows.size()];
        rows.clear();
        return rows;
    }
};

} // namespace

// Frame after frame, with instances that move, boxes that change, a shadow flag that flips and volumes that
// change between frames, every answer is the one the submission's own tests give.
TEST(StaticCullCacheTest, EveryAnswerIsTheOneTheTestsGive)
{
    Volumes volumes;
    const BoxSphere unit = BoxSphere::Of(glm::vec3(-0.5f), glm::vec3(0.5f));
    const BoxSphere wide = BoxSphere::Of(glm::vec3(-3.0f), glm::vec3(3.0f));
    struct Frame {
        std::vector<float> Positions;
        bool WideSecond = false;
        bool SecondCasts = true;
        float CameraLimit = 5.0f;
    };
    const Frame frames[] = {
        {{-4.0f, 1.0f, 7.0f}},
        {{-4.0f, 1.0f, 7.0f}},                       // all kept
        {{-4.0f, 6.0f, 7.0f}},                       // the second moved out of the camera
        {{-4.0f, 6.0f, 7.0f}, true},                 // its box grew back into it
        {{-4.0f, 6.0f, 7.0f}, true, false},          // it casts no more
        {{-4.0f, 6.0f, 7.0f, 3.0f}, true, false},    // one more, past the kept ones
        {{-4.0f, 6.0f}, true, false, 10.0f},         // the camera changed
        {{-4.0f, 6.0f, 7.0f, 3.0f}, true, false, 10.0f},
    };
    for (size_t count : {1, 3}) {
        StaticCullCache cache;
        Buffers buffers(count);
        // Each frame twice, so that with three buffers a frame also meets a buffer it filled itself.
        for (size_t f = 0; f < 2 * std::size(frames); f++) {
            const Frame& frame = frames[f / 2];
            const glm::vec4 camera = {-1.0f, 0.0f, 0.0f, frame.CameraLimit};
            volumes.Camera = PackedPlanes::Pack(&camera, 1);
            const CullVolumes cull = volumes.Get();
            InstanceRows& rows = buffers.Next();
            cache.BeginFrame(cull, rows);
            for (size_t i = 0; i < frame.Positions.size(); i++) {
                const BoxSphere& box = i == 1 && frame.WideSecond ? wide : unit;
                const bool casts = i != 1 || frame.SecondCasts;
                const glm::mat4 world = At(frame.Positions[i]);
                const StaticCullCache::Answer expected = Tested(world, box, casts, cull);
                const StaticCullCache::Answer& answer = cache.Cull(rows, world, box, casts, cull);
                EXPECT_EQ(answer.Visible, expected.Visible) << count << " buffers, frame " << f << " instance " << i;
                EXPECT_EQ(answer.Masks, expected.Masks) << count << " buffers, frame " << f << " instance " << i;
                EXPECT_TRUE(rows[i].SameBits(InstanceTransform::FromMatrix(world))) << count << " buffers, frame " << f;
            }
            cache.EndFrame();
        }
    }
}

// With room to number two boxes, three boxes that take turns make the numbers start again within a frame:
// a slot kept under an old number, in this buffer or another, is never taken for a new one, and every
// answer is still the tested one. The last frames number two boxes, then a third alone (the numbers start
// again, the third taking the first one's number), then the third again into a buffer that holds the first.
TEST(StaticCullCacheTest, NumbersThatStartAgainKeepNoOldAnswer)
{
    Volumes volumes;
    const glm::vec4 camera = {-1.0f, 0.0f, 0.0f, 5.0f};
    volumes.Camera = PackedPlanes::Pack(&camera, 1);
    const CullVolumes cull = volumes.Get();
    const BoxSphere boxes[] = {BoxSphere::Of(glm::vec3(-0.5f), glm::vec3(0.5f)), BoxSphere::Of(glm::vec3(-3.0f), glm::vec3(3.0f)),
                               BoxSphere::Of(glm::vec3(-6.0f), glm::vec3(6.0f))};
    std::vector<std::vector<int>> frames;
    // The same slot sees another box each frame; one position, so only the box decides.
    for (int frame = 0; frame < 6; frame++)
        frames.push_back({frame % 3, (frame + 1) % 3, (frame + 2) % 3, frame % 3, (frame + 1) % 3, (frame + 2) % 3});
    frames.insert(frames.end(), {{0, 1}, {0, 1}, {2}, {2}});
    for (size_t count : {1, 2, 3}) {
        StaticCullCache cache(2);
        Buffers buffers(count);
        for (size_t f = 0; f < frames.size(); f++) {
            InstanceRows& rows = buffers.Next();
            cache.BeginFrame(cull, rows);
            for (size_t i = 0; i < frames[f].size(); i++) {
                const BoxSphere& box = boxes[frames[f][i]];
                const glm::mat4 world = At(7.0f);
                const StaticCullCache::Answer expected = Tested(world, box, true, cull);
                const StaticCullCache::Answer& answer = cache.Cull(rows, world, box, true, cull);
                EXPECT_EQ(answer.Visible, expected.Visible) << count << " buffers, frame " << f << " instance " << i;
                EXPECT_EQ(answer.Masks, expected.Masks) << count << " buffers, frame " << f << " instance " << i;
            }
            cache.EndFrame();
        }
    }
}

// Instances in a row that share one translation and differ only in scale, which changes from frame to frame
// in the slot and in the one before it: a kept answer is taken only for the slot's own whole matrix. At
// x = 6.5 a unit box is outside the camera, three times as large it is inside.
TEST(StaticCullCacheTest, RowsLikeTheirNeighboursAreComparedWithTheirOwn)
{
    Volumes volumes;
    const CullVolumes cull = volumes.Get();
    const BoxSphere unit = BoxSphere::Of(glm::vec3(-0.5f), glm::vec3(0.5f));
    const std::vector<std::vector<float>> frames = {{1, 1, 1}, {3, 3, 1}, {3, 3, 3}, {1, 3, 3}, {1, 3, 3}, {1, 1, 1}};
    StaticCullCache cache;
    InstanceRows rows;
    for (size_t f = 0; f < frames.size(); f++) {
        rows.clear();
        cache.BeginFrame(cull, rows);
        for (size_t i = 0; i < frames[f].size(); i++) {
            const glm::mat4 world = glm::scale(At(6.5f), glm::vec3(frames[f][i]));
            const StaticCullCache::Answer expected = Tested(world, unit, true, cull);
            const StaticCullCache::Answer& answer = cache.Cull(rows, world, unit, true, cull);
            EXPECT_EQ(answer.Visible, expected.Visible) << "frame " << f << " instance " << i;
            EXPECT_EQ(answer.Masks, expected.Masks) << "frame " << f << " instance " << i;
        }
        cache.EndFrame();
    }
}

// Culling off: every instance is visible and casts into every volume, kept or not.
TEST(StaticCullCacheTest, CullingOffHoldsEverything)
{
    Volumes volumes;
    CullVolumes cull = volumes.Get();
    cull.Camera = nullptr;
    cull.Shadows.Enabled = false;
    const BoxSphere unit = BoxSphere::Of(glm::vec3(-0.5f), glm::vec3(0.5f));
    StaticCullCache cache;
    InstanceRows rows;
    for (int frame = 0; frame < 2; frame++) {
        rows.clear();
        cache.BeginFrame(cull, rows);
        const StaticCullCache::Answer& answer = cache.Cull(rows, At(-100.0f), unit, true, cull);
        EXPECT_TRUE(answer.Visible);
        EXPECT_EQ(answer.Masks, (ShadowMasks{0b11, 0b1}));
        cache.EndFrame();
    }
}

// Rows that no static submission placed (a dynamic mesh's), in slots a static one filled the frame before,
// are never taken as kept: the static submission after them tests again, and one that lands where its own
// row lay takes it.
TEST(StaticCullCacheTest, SlotsFilledWithOtherRowsAreTestedAgain)
{
    Volumes volumes;
    const CullVolumes cull = volumes.Get();
    const BoxSphere unit = BoxSphere::Of(glm::vec3(-0.5f), glm::vec3(0.5f));
    StaticCullCache cache;
    InstanceRows rows;
    struct Frame {
        bool DynamicFirst = false;
        float Position = 0.0f;
    };
    // x = 7 lies outside the camera, x = 1 inside it.
    for (const Frame frame : {Frame{false, 7.0f}, Frame{true, 1.0f}, Frame{false, 7.0f}, Frame{false, 7.0f}}) {
        rows.clear();
        if (frame.DynamicFirst)
            rows.push_back(InstanceTransform::FromMatrix(At(7.0f)));
        cache.BeginFrame(cull, rows);
        const glm::mat4 world = At(frame.Position);
        const StaticCullCache::Answer& answer = cache.Cull(rows, world, unit, true, cull);
        EXPECT_EQ(answer.Visible, Tested(world, unit, true, cull).Visible) << frame.Position;
        EXPECT_EQ(answer.Masks, Tested(world, unit, true, cull).Masks) << frame.Position;
        EXPECT_TRUE(rows[rows.size() - 1].SameBits(InstanceTransform::FromMatrix(world)));
        cache.EndFrame();
    }
}
