/*
 * Tests how the blend space node picks vertices for a point (X, Y), weights them, advances their
 * clips and blends poses and root motion. The tests build a node through MakeSpace, usually step
 * it with Process by a time in seconds, then read the node's slots, vertex times or pose. Many
 * expected numbers rest on the clips' lengths: Turn lasts 1 s and Lift 2 s, while a vertex's Time
 * is normalised to 0..1. Inputs changed with Write show their effect only after the next Process.
 */
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationGraph/AnimationClipTestSupport.h"
#include "Tovin/AnimationGraph/Nodes/AnimationPlayer.h"
#include "Tovin/AnimationGraph/Nodes/BlendNodes.h"
#include "Tovin/AnimationGraph/Nodes/BlendSpace.h"

using namespace Tovin;
using namespace Tovin::Testing;
using AnimationGraph::BlendSpace;
using AnimationGraph::BlendSpaceVertex;

namespace {

// Clip stays 0 in the tests that look only at the choice of vertices, their weights or the
// smoothed point.
struct VertexSpec {
    float X, Y;
    AssetHandle Clip = 0;
    bool Synchronize = true;
};

class AnimationBlendSpaceTest : public ClipRigTest {
protected:
    // A blend space on the 3-bone chain with vertices made as the factory makes them; inputs X and Y.
    struct Space {
        AnimationNodeHarness Harness{"Blend Space", 3};
        // The cast holds because the harness above is created with the "Blend Space" node.
        BlendSpace& Node() { return static_cast<BlendSpace&>(*Harness.Node); }
        BlendSpaceVertex& Vertex(size_t i) { return *Node().Vertices[i]; }
        // The weight each vertex played with last frame, by vertex.
        std::map<int32_t, float> Played()
        {
            // A slot with a negative Active is empty. Keying by vertex makes the comparisons
            // independent of which slot a vertex landed in.
            std::map<int32_t, float> played;
            for (size_t slot = 0; slot < 3; slot++)
                if (Node().Active[slot] >= 0)
                    played[Node().Active[slot]] = Node().Weights[slot];
            return played;
        }
    };

    // The vertices, the lerp rate and the first X and Y are all in place before Init, which
    // prepares the node from them. With lerpX at 0 the point follows a changed X at once.
    Space MakeSpace(const std::vector<VertexSpec>& vertices, float x, float y, float lerpX = 0.0f)
    {
        Space space;
        for (const VertexSpec& v : vertices) {
            const PrototypeNode record = AnimationNode("Blend Space Vertex", UUID(7), {Endpoint("X", v.X), Endpoint("Y", v.Y),
                Endpoint("Animation", int64_t(uint64_t(v.Clip))), Endpoint("Synchronize", v.Synchronize)});
            space.Node().Vertices.push_back(AnimationGraph::Factory::CreateBlendSpaceVertex(record, 3));
        }
        space.Node().LerpSecondsPerUnitX = lerpX;
        space.Harness.Set("X", x).Set("Y", y).Init(m_Three.GetSkeleton());
        return space;
    }
};

// With two vertices the order given is kept, unlike the collinear case of three. G is the point's
// projection along the line from vertex 0 to vertex 1, not clamped: X = -4 on a segment of length
// 2 gives -2, and X = 3 gives 1.5. Two vertices at one point have no direction, and G is 0.
TEST_F(AnimationBlendSpaceTest, OnASegmentThePointsProjectionChoosesOneOrBothEnds)
{
    struct Case {
        const char* What;
        std::vector<VertexSpec> Vertices;
        float X, Y, G;
        std::vector<int32_t> Played;
    };
    const std::vector<Case> cases = {
        {"beside its middle", {{0, 0}, {2, 0}}, 1.0f, 5.0f, 0.5f, {0, 1}},
        {"before its start", {{0, 0}, {2, 0}}, -4.0f, 0.0f, -2.0f, {0}},
        {"past its end", {{0, 0}, {2, 0}}, 3.0f, 0.0f, 1.5f, {1}},
        {"two vertices at one point", {{1, 1}, {1, 1}}, 4.0f, 0.0f, 0.0f, {0}},
    };
    for (const Case& c : cases) {
        Space space = MakeSpace(c.Vertices, c.X, c.Y);
        space.Harness.Process(0.1f);
        // Weights[0] holds the raw G even when one vertex plays alone, so only the vertices from
        // Played are compared below, not their weights.
        EXPECT_NEAR(space.Node().Weights[0], c.G, 1e-6f) << c.What;
        std::vector<int32_t> played;
        for (const auto& [vertex, weight] : space.Played())
            played.push_back(vertex);
        EXPECT_EQ(played, c.Played) << c.What;
    }
}

TEST_F(AnimationBlendSpaceTest, AmongThreeOrMoreThePointChoosesATriangleItsNearestEdgeOrASegment)
{
    struct Case {
        const char* What;
        std::vector<VertexSpec> Vertices;
        float X, Y;
        std::map<int32_t, float> Played;
    };
    // Inside, the weights are barycentric: (0.25, 0.25) leaves 1 - 0.25 - 0.25 = 0.5 for vertex 0.
    // Outside, (2, 2) projects to (0.5, 0.5), the middle of the edge between vertices 1 and 2. In
    // the last two cases the remaining weight is not scaled back up to 1: 0.99 stays 0.99.
    const std::vector<Case> cases = {
        {"inside the triangle", {{0, 0}, {1, 0}, {0, 1}}, 0.25f, 0.25f, {{0, 0.5f}, {1, 0.25f}, {2, 0.25f}}},
        {"outside, nearest the far edge", {{0, 0}, {1, 0}, {0, 1}}, 2.0f, 2.0f, {{1, 0.5f}, {2, 0.5f}}},
        // Reordered to x = 2, 1, 0: the first segment holds the point's projection.
        {"on one line", {{0, 0}, {1, 0}, {2, 0}}, 1.5f, 3.0f, {{0, 0.5f}, {1, 0.5f}}},
        // Weights of exactly 0.01 and of 0.005 do not count.
        {"a weight of 0.01", {{0, 0}, {100, 0}, {200, 0}}, 199.0f, 0.0f, {{0, 0.99f}}},
        {"a weight of 0.005", {{0, 0}, {100, 0}, {200, 0}}, 199.5f, 0.0f, {{0, 0.995f}}},
    };
    for (const Case& c : cases) {
        Space space = MakeSpace(c.Vertices, c.X, c.Y);
        space.Harness.Process(0.1f);
        const std::map<int32_t, float> played = space.Played();
        // Equal sizes together with the lookups below rule out an extra vertex as well as a
        // missing one.
        ASSERT_EQ(played.size(), c.Played.size()) << c.What;
        for (const auto& [vertex, weight] : c.Played) {
            ASSERT_TRUE(played.contains(vertex)) << c.What << " vertex " << vertex;
            EXPECT_NEAR(played.at(vertex), weight, 1e-5f) << c.What << " vertex " << vertex;
        }
    }
}

TEST_F(AnimationBlendSpaceTest, OnOneLineTheVerticesAreOrderedByFallingXThenY)
{
    Space space = MakeSpace({{0, 0}, {1, 0}, {2, 0}}, 0.0f, 0.0f);
    std::vector<float> xs;
    for (const auto& vertex : space.Node().Vertices)
        xs.push_back(vertex->X);
    // No Process has run, so the order is already settled once Init is done. Points on one line
    // span no triangle, hence the empty triangulation.
    EXPECT_EQ(xs, (std::vector<float>{2, 1, 0}));
    EXPECT_TRUE(space.Node().Triangulation.empty());
}

TEST_F(AnimationBlendSpaceTest, TwoUnsynchronisedClipsBlendHalfAndHalfEachAtItsOwnTime)
{
    // The point (1, 5) projects to the middle of the segment, so each clip weighs 0.5.
    Space space = MakeSpace({{0, 0, m_Clips.Turn, false}, {2, 0, m_Clips.Lift, false}}, 1.0f, 5.0f);
    space.Harness.Process(0.5f);
    const Pose& pose = PoseOf(space.Harness);
    ExpectArmDegrees(pose, 22.5f, "half of Turn's 45");
    // Turn leaves the spine at height 1, so the blend is the mean of 1 and Lift's height half a
    // second in.
    EXPECT_NEAR(pose.GetBoneTransforms()[2].Translation.y, (1.0f + LiftSpineTranslation(0.5f).y) / 2.0f, 1e-4f);
    // Time and length of the first vertex: neither is synchronised.
    EXPECT_NEAR(pose.AnimationTime, 0.5f, 1e-6f);
    EXPECT_EQ(pose.AnimationDuration, 1.0f);
    // Half a second of Lift's 2 s; the first vertex has reached 0.5 in the same step because Turn
    // lasts 1 s.
    EXPECT_NEAR(space.Vertex(1).Time, 0.25f, 1e-6f);
    // Root motion half of Turn's (0, 0, 1) over the half second, by direction and length.
    EXPECT_NEAR(pose.RootMotion.Translation.z, 0.5f, 1e-4f);
}

TEST_F(AnimationBlendSpaceTest, ThreeClipsBlendTheirSlotsAndRootByTheWeights)
{
    // Still holds the bind pose throughout, so it only dilutes what the other two clips do.
    const AssetHandle still = AddClip(m_Three, "Still", MakeClip(*m_Three.GetSkeleton(), 31, BindSlots()));
    Space space = MakeSpace({{0, 0, m_Clips.Turn, false}, {1, 0, m_Clips.Lift, false}, {0, 1, still, false}}, 0.25f, 0.25f);
    space.Harness.Process(0.5f);
    const Pose& pose = PoseOf(space.Harness);
    // beta = 0.25 / 0.75 of Lift on Turn, then gamma = 0.25 of Still: the arm keeps (2/3)(3/4) of 45 degrees.
    ExpectArmDegrees(pose, 22.5f, "Turn's half");
    // Lift has raised the spine by 0.25 after half a second, and its share is (1/3)(3/4) = 0.25.
    EXPECT_NEAR(pose.GetBoneTransforms()[2].Translation.y, 1.0f + 0.25f * 0.25f, 1e-4f);
    // The root tracks: Turn at (0, 0, 1), the others at the origin: the length blends, the direction stays.
    EXPECT_NEAR(pose.GetBoneTransforms()[0].Translation.z, 0.5f, 1e-4f);
}

TEST_F(AnimationBlendSpaceTest, TheSmoothedPointMovesAtTheLerpRateAndSnapsWhenItArrives)
{
    // At 0.5 seconds per unit the point covers 0.2 in a step of 0.1 s, so the way from 0 to 1
    // takes five steps and the sixth stays at 1.
    Space space = MakeSpace({{0, 0}, {2, 0}}, 0.0f, 0.0f, 0.5f);
    space.Harness.Process(0.1f);
    EXPECT_EQ(space.Node().SmoothedX, 0.0f) << "the first frame snaps";
    space.Harness.Write("X", 1.0f);
    const std::vector<float> expected = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (float x : expected) {
        space.Harness.Process(0.1f);
        EXPECT_NEAR(space.Node().SmoothedX, x, 1e-5f);
    }
    // Inputs that are not numbers are not followed.
    space.Harness.Write("X", std::numeric_limits<float>::quiet_NaN()).Write("Y", 3.0f).Process(0.1f);
    // X keeps its last good value while Y, which has no lerp rate set, takes its new one in the
    // same step: the inputs are judged separately.
    EXPECT_EQ(space.Node().SmoothedX, 1.0f);
    EXPECT_EQ(space.Node().SmoothedY, 3.0f);
    EXPECT_FALSE(std::isnan(PoseOf(space.Harness).GetBoneTransforms()[3].Rotation.w));
}

// Both vertices play Turn, so the weighted length stays 1 s and the times compare directly. On its
// return vertex 1 either starts from 0 and reaches 0.25, or takes over its partner's 0.5 and
// reaches 0.75.
TEST_F(AnimationBlendSpaceTest, AVertexReenteringRestartsUnlessSynchronisedWithItsPartner)
{
    for (bool synchronize : {false, true}) {
        Space space = MakeSpace({{0, 0, m_Clips.Turn, true}, {1, 0, m_Clips.Turn, synchronize}}, 0.5f, 0.0f);
        space.Harness.Process(0.25f);
        EXPECT_NEAR(space.Vertex(1).Time, 0.25f, 1e-6f);
        space.Harness.Write("X", 0.0f).Process(0.25f); // vertex 1 leaves
        EXPECT_NEAR(space.Vertex(0).Time, 0.5f, 1e-6f);
        space.Harness.Write("X", 0.5f).Process(0.25f); // and comes back
        const float expected = synchronize ? 0.75f : 0.25f;
        EXPECT_NEAR(space.Vertex(1).Time, expected, 1e-6f) << synchronize;
        EXPECT_NEAR(space.Vertex(0).Time, 0.75f, 1e-6f) << synchronize;
    }
}

TEST_F(AnimationBlendSpaceTest, SynchronisedClipsShareOneNormalisedTimeOverTheirWeightedLength)
{
    Space space = MakeSpace({{0, 0, m_Clips.Turn, true}, {1, 0, m_Clips.Lift, true}}, 0.5f, 0.0f);
    space.Harness.Process(0.3f);
    const Pose& pose = PoseOf(space.Harness);
    // Half of 1 s plus half of 2 s is 1.5 s, so a step of 0.3 s moves both vertices by 0.3 / 1.5 =
    // 0.2.
    EXPECT_NEAR(pose.AnimationDuration, 1.5f, 1e-6f);
    EXPECT_NEAR(space.Vertex(0).Time, 0.2f, 1e-6f);
    EXPECT_NEAR(space.Vertex(1).Time, 0.2f, 1e-6f);
    space.Node().SetAnimationTime(0.4f);
    EXPECT_NEAR(space.Vertex(0).Time, 0.4f, 1e-6f);
    EXPECT_NEAR(space.Vertex(1).Time, 0.4f, 1e-6f);

    Space mixed = MakeSpace({{0, 0, m_Clips.Turn, true}, {1, 0, m_Clips.Lift, false}}, 0.5f, 0.0f);
    mixed.Harness.Process(0.3f);
    mixed.Node().SetAnimationTime(0.4f);
    EXPECT_NEAR(mixed.Vertex(0).Time, 0.4f, 1e-6f);
    // An unsynchronised vertex does not take the time that was set but goes back to 0; its own 0.3
    // s of 2 s had brought it to 0.15.
    EXPECT_EQ(mixed.Vertex(1).Time, 0.0f);
}

// A triangle of no area (never made by the triangulation, but the list is the node's) would weigh the point
// by infinities; it takes no part in either search.
TEST_F(AnimationBlendSpaceTest, ATriangleWithoutAreaIsNeverChosen)
{
    Space space = MakeSpace({{0, 0}, {1, 0}, {2, 0}, {0, 1}}, 0.0f, 0.0f);
    // Looks vertices up by position, since the node may have reordered them. The 99 matches no
    // vertex, and its suffix keeps both returns of one type.
    const auto index = [&](float x, float y) {
        for (uint32_t i = 0; i < 4; i++)
            if (space.Vertex(i).X == x && space.Vertex(i).Y == y)
                return i;
        return 99u;
    };
    // Written after MakeSpace so that Init cannot replace it. The first triangle is flat along y =
    // 0, the second has an area.
    space.Node().Triangulation = {{index(0, 0), index(1, 0), index(2, 0)}, {index(0, 0), index(1, 0), index(0, 1)}};
    // Both points would be drawn to the flat triangle: (5, -3) lies nearer to (2, 0) than to the
    // other triangle, and (1.5, 0) lies right on the flat one's edge. Without it the nearest place
    // is the corner (1, 0).
    for (glm::vec2 p : {glm::vec2(5.0f, -3.0f), glm::vec2(1.5f, 0.0f)}) {
        space.Harness.Write("X", p.x).Write("Y", p.y).Process(0.1f);
        const std::map<int32_t, float> played = space.Played();
        EXPECT_FALSE(played.contains(int32_t(index(2, 0)))) << p.x;
        for (const auto& [vertex, weight] : played)
            EXPECT_TRUE(std::isfinite(weight)) << p.x;
    }
    // The state left by the loop's second point, (1.5, 0): the corner (1, 0) plays alone.
    const std::map<int32_t, float> last = space.Played();
    EXPECT_EQ(last.size(), 1u);
    EXPECT_TRUE(last.contains(int32_t(index(1, 0))));
}

} // namespace
