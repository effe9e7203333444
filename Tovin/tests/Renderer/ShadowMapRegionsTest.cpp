#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/SceneRenderer/DrawLists.h"
#include "Tovin/Renderer/SceneRenderer/ShadowCasterRects.h"
#include "Tovin/Renderer/ShadowMapRegions.h"

using namespace Tovin;

namespace {

constexpr uint32_t Size = 100;

// A sequence of draws into one two-layer map and the clear each must make.
TEST(ShadowMapRegionsTest, EachClearCoversWhatTheLayersLastDrawsReached)
{
    const ShadowMapRegions::Writer a = ShadowMapRegions::NewWriter(), b = ShadowMapRegions::NewWriter();
    const TexelRect whole = TexelRect::Whole(Size), left{0, 0, 40, 30}, right{60, 10, 90, 50}, none{};
    struct Step {
        uint32_t Layer;
        ShadowMapRegions::Writer Writer;
        TexelRect Drawn, Clear;
    };
    const std::vector<Step> steps = {
        {0, a, left, whole},   // nothing known yet
        {0, a, right, left},   // what the last draws reached, not this frame's rectangle
        {0, a, none, right},   // nothing drawn: the last rectangle still goes
        {0, a, none, none},    // and then nothing is left to clear
        {1, a, right, whole},  // layers are apart
        {1, b, right, whole},  // another writer's draws are not known
        {1, a, left, whole},   // nor after another wrote between
        {1, a, left, left},
        {5, a, left, whole},   // a layer the map does not have
        {0, 0, left, whole},   // nobody
    };
    ShadowMapRegions regions(Size, 2);
    for (size_t i = 0; i < steps.size(); i++) {
        const TexelRect clear = regions.BeginDraw(steps[i].Layer, steps[i].Writer, steps[i].Drawn);
        EXPECT_EQ(clear, steps[i].Clear) << "step " << i << ": " << clear.MinX << " " << clear.MinY << " " << clear.MaxX << " "
                                         << clear.MaxY;
    }
}

// An immediate renderer's frames run as they are recorded, between a queued frame's recording and its run:
// while one shares the map nobody's clear may trust the last draws, and after it nothing is known.
TEST(ShadowMapRegionsTest, WhileAnImmediateRendererSharesTheMapEveryClearIsWhole)
{
    const ShadowMapRegions::Writer queued = ShadowMapRegions::NewWriter();
    const TexelRect whole = TexelRect::Whole(Size), left{0, 0, 40, 30};
    Ref<ShadowMapRegions> regions = Ref<ShadowMapRegions>::Create(Size, 1);
    EXPECT_EQ(regions->BeginDraw(0, queued, left), whole);
    EXPECT_EQ(regions->BeginDraw(0, queued, left), left);
    {
        ShadowMapRegions::WholeClears first(regions);
        EXPECT_EQ(regions->BeginDraw(0, queued, left), whole);
        {
            ShadowMapRegions::WholeClears second(regions);
            EXPECT_EQ(regions->BeginDraw(0, queued, left), whole);
        }
        EXPECT_EQ(regions->BeginDraw(0, queued, left), whole) << "one renderer still holds it";
    }
    EXPECT_EQ(regions->BeginDraw(0, queued, left), whole) << "what the immediate frames left is not known";
    EXPECT_EQ(regions->BeginDraw(0, queued, left), left);
}

TEST(ShadowMapRegionsTest, UnitedRectanglesHoldBothAndSkipEmptyOnes)
{
    EXPECT_EQ((TexelRect{0, 0, 40, 30}.United({60, 10, 90, 50})), (TexelRect{0, 0, 90, 50}));
    EXPECT_EQ((TexelRect{}.United({60, 10, 90, 50})), (TexelRect{60, 10, 90, 50}));
    EXPECT_EQ((TexelRect{5, 5, 6, 6}.United({7, 7, 7, 9})), (TexelRect{5, 5, 6, 6}));
    EXPECT_TRUE((TexelRect{3, 1, 3, 9}.IsEmpty()));
    EXPECT_TRUE(TexelRect::Whole(Size).Covers(Size));
    EXPECT_FALSE((TexelRect{0, 1, Size, Size}.Covers(Size)));
}

InstanceTransform Placed(const glm::mat4& world) { return InstanceTransform::FromMatrix(world); }

// The rectangle holds every corner's texel, a texel of margin around, with rows from the top: through an
// identity projection NDC y = +1 is row 0.
TEST(ShadowCasterRectsTest, ABoxReachesTheTexelsOfItsCornersWithRowsFromTheTop)
{
    const AABB box{{0.0f, 0.5f, 0.0f}, {0.5f, 1.0f, 0.5f}};
    EXPECT_EQ(CasterTexels(glm::mat4(1.0f), Placed(glm::mat4(1.0f)), box, Size), (TexelRect{49, 0, 76, 26}));
    // The instance's rows place the box: moved down-left by half the map.
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(-1.0f, -1.0f, 0.0f));
    EXPECT_EQ(CasterTexels(glm::mat4(1.0f), Placed(moved), box, Size), (TexelRect{0, 49, 26, 76}));
    // Beside the map: nothing; over its edge: clamped.
    const glm::mat4 beside = glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 0.0f, 0.0f));
    EXPECT_TRUE(CasterTexels(glm::mat4(1.0f), Placed(beside), box, Size).IsEmpty());
    const glm::mat4 over = glm::translate(glm::mat4(1.0f), glm::vec3(0.75f, 0.0f, 0.0f));
    EXPECT_EQ(CasterTexels(glm::mat4(1.0f), Placed(over), box, Size), (TexelRect{86, 0, 100, 26}));
    // A corner behind a perspective projection's eye: anywhere.
    const glm::mat4 perspective = glm::perspectiveRH_ZO(glm::radians(60.0f), 1.0f, 0.1f, 10.0f);
    EXPECT_TRUE(CasterTexels(perspective, Placed(glm::mat4(1.0f)), box, Size).Covers(Size));
}

// A turned, scaled box through a cascade-like projection: every point of the box lands inside.
TEST(ShadowCasterRectsTest, EveryPointOfATurnedBoxLandsInsideItsRectangle)
{
    const glm::mat4 light = glm::lookAtRH(glm::vec3(4.0f, 6.0f, 3.0f), glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::mat4 projection = glm::orthoRH_ZO(-6.0f, 6.0f, -6.0f, 6.0f, -5.0f, 20.0f);
    const glm::mat4 viewProjection = projection * light;
    const glm::mat4 world = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 0.5f, -2.0f)), 0.7f,
                                                   glm::normalize(glm::vec3(1.0f, 2.0f, 0.5f))),
                                       glm::vec3(2.0f, 0.5f, 1.0f));
    const AABB box{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    const TexelRect rect = CasterTexels(viewProjection, Placed(world), box, 4096);
    ASSERT_FALSE(rect.IsEmpty());
    EXPECT_FALSE(rect.Covers(4096));
    for (int i = 0; i <= 10; i++)
        for (int j = 0; j <= 10; j++)
            for (int k = 0; k <= 10; k++) {
                const glm::vec3 local = glm::mix(box.Min, box.Max, glm::vec3(i, j, k) / 10.0f);
                const glm::vec4 clip = viewProjection * world * glm::vec4(local, 1.0f);
                const float column = (clip.x / clip.w * 0.5f + 0.5f) * 4096.0f;
                const float row = (0.5f - clip.y / clip.w * 0.5f) * 4096.0f;
                EXPECT_GE(column, float(rect.MinX));
                EXPECT_LE(column, float(rect.MaxX));
                EXPECT_GE(row, float(rect.MinY));
                EXPECT_LE(row, float(rect.MaxY));
            }
}

// Each cascade's rectangle comes from its own list; a skinned caster (whose bones move its vertices off its
// box) or a caster without a known box makes the whole map.
TEST(ShadowCasterRectsTest, CascadesTakeTheirOwnCastersAndUnknownOnesTakeTheWholeMap)
{
    Ref<MeshSource> source = Ref<MeshSource>::Create();
    Submesh submesh;
    submesh.BoundingBox = {{-0.125f, -0.125f, 0.0f}, {0.125f, 0.125f, 0.0f}};
    source->GetSubmeshes().push_back(submesh);
    CascadeRecords cascades{};
    cascades[1].ViewProjection = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));

    SceneDrawLists lists;
    const DrawKey key{1, 7, 0, false};
    StaticDrawEntry fields;
    fields.MeshSource = source;
    lists.StaticShadow[key] = fields;
    lists.Transforms.push_back(Placed(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.0f, 0.0f))));
    lists.Transforms.push_back(Placed(glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, 0.0f, 0.0f))));
    lists.ShadowLists[key].Cascades[0].Indices = {0};
    lists.ShadowLists[key].Cascades[1].Indices = {0, 1};

    std::array<TexelRect, ShadowCascadeCount> rects = CascadeCasterRects(lists, cascades, Size);
    EXPECT_EQ(rects[0], (TexelRect{67, 42, 83, 58}));
    EXPECT_EQ(rects[1], (TexelRect{33, 45, 67, 55})) << "both instances, at half the scale";
    EXPECT_TRUE(rects[2].IsEmpty());

    lists.StaticShadow[key].SubmeshIndex = 3;
    rects = CascadeCasterRects(lists, cascades, Size);
    EXPECT_TRUE(rects[0].Covers(Size));
    EXPECT_TRUE(rects[2].IsEmpty());

    lists.StaticShadow[key].SubmeshIndex = 0;
    MeshDrawEntry rigged;
    rigged.IsRigged = true;
    lists.Shadow[{2, 7, 0, false}] = rigged;
    for (const TexelRect& rect : CascadeCasterRects(lists, cascades, Size))
        EXPECT_TRUE(rect.Covers(Size));
}

} // namespace
