/*
 * Checks how graph nodes mix poses: a layer faded over a base by a condition or trigger, two poses
 * joined by a fixed share, and two clips mixed by where a value lies in a range. The rig's clips
 * are simple functions of time, so an arm angle or a spine height gives away each input's share.
 * The layering tests step a whole graph and read its final pose; the others drive one node through
 * a harness, setting pins before Init. Clip times are fractions of the clip's length, not seconds.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <typeindex>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "AnimationGraph/AnimationClipTestSupport.h"
#include "Tovin/AnimationGraph/Nodes/AnimationPlayer.h"
#include "Tovin/AnimationGraph/Nodes/BlendNodes.h"
#include "Tovin/AnimationGraph/Nodes/BlendSpace.h"

using namespace Tovin;
using namespace Tovin::Testing;
using namespace Tovin::AnimationGraph;

namespace {

// Builds the object value a bone pin takes. Index counts the pose's slots, root 0, hips 1, spine
// 2, arm 3, so Bone(2) starts a layer at the spine.
GraphValue::Value Bone(int32_t index)
{
    GraphValue::Value bone = GraphValue::CreateObject("Bone");
    bone.AddMember("Index", index);
    return bone;
}

GraphValue::Value Handle(AssetHandle handle) { return int64_t(uint64_t(handle)); }

// Builds layered graphs whose default base holds its arm at 0 degrees, so the arm angle in the
// output comes from the layer alone: with m_Bent, a weight of 0.2 reads as 18 degrees.
class AnimationBlendTest : public ClipRigTest {
protected:
    // A 2 s clip holding the arm at 90 degrees: how far a layer shows is its arm's angle / 90.
    AssetHandle m_Bent = AddClip(m_Three, "Bent", MakeClip(*m_Three.GetSkeleton(), 61, [this](uint32_t slot, float) {
        BoneTransform transform = BindSlots()(slot, 0.0f);
        if (slot == 3)
            transform.Rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        return transform;
    }));

    // Base: node 1 plays `base` (or samples "Turn" at its start); node 2 of `type` layers a nested graph
    // playing `layer` over it with those defaults; the graph's "Pose" is node 2's.
    Ref<AnimationGraph::AnimationGraph> Layered(const char* type, AssetHandle layer, std::vector<PrototypeEndpoint> defaults,
                                                AssetHandle base = 0)
    {
        auto nested = AnimationPrototype(m_Three.MeshHandle);
        nested->Nodes.push_back(PlayerNode(10, layer));
        nested->Connections = {Connection(6, 10, "Pose", 0, "Pose")};
        auto prototype = AnimationPrototype(m_Three.MeshHandle);
        // A handle of 0 means no base clip: Turn is then sampled at ratio 0, where its arm is at 0
        // degrees and stepping the graph does not move it.
        if (base)
            prototype->Nodes.push_back(PlayerNode(1, base));
        else
            prototype->Nodes.push_back(
                AnimationNode("Sample Animation", 1, {Endpoint("Animation", Handle(m_Clips.Turn)), Endpoint("Ratio", 0.0f)}));
        prototype->Nodes.push_back(AnimationNode(type, 2, std::move(defaults)));
        // back() must still be the node of `type`, so the subgraph goes in right after that push.
        // Tests find nodes by position: the base at Nodes[0], this one at Nodes[1].
        prototype->Nodes.back().Subgraph = std::move(nested);
        prototype->Connections = {Connection(0, 1, "Pose", 2, "BasePose"), Connection(6, 2, "Pose", 0, "Pose")};
        return Instantiate(std::move(prototype), m_Three.MeshHandle);
    }

    static float ArmDegrees(const Pose& pose)
    {
        return glm::degrees(glm::angle(pose.GetBoneTransforms()[3].Rotation));
    }
};

// Overwrites an input of a live graph for the next Process. The bytes are copied without
// conversion, so T must match the pin's storage: 0.0f for a float pin, as a plain 0 would copy an
// int. `at` throws if the pin does not exist.
template <typename T>
void WriteInput(AnimationGraph::AnimationGraph& graph, size_t node, const char* pin, T value)
{
    std::memcpy(graph.Nodes[node]->Streams.InStreams.at(Identifier(pin)).GetRawData(), &value, sizeof(T));
}

TEST_F(AnimationBlendTest, TheCatalogueHoldsTheClipAndBlendNodes)
{
    const std::vector<std::pair<const char*, std::type_index>> keys = {
        {"Animation Player", typeid(AnimationPlayer)},    {"Sample Animation", typeid(SampleAnimation)},
        {"Blend Space", typeid(BlendSpace)},              {"Blend Space Vertex", typeid(BlendSpaceVertex)},
        {"Conditional Blend", typeid(ConditionalBlend)}, {"One Shot", typeid(OneShot)},
        {"Pose Blend", typeid(PoseBlend)},                {"Ranged Blend", typeid(RangedBlend)}};
    for (const auto& [key, type] : keys) {
        ASSERT_TRUE(Factory::Contains(Identifier(key))) << key;
        std::unique_ptr<NodeProcessor> node(Factory::Registry.at(Identifier(key))(UUID(1), 3));
        // typeid of the dereferenced pointer gives the dynamic type, so this compares the class
        // the factory made, not NodeProcessor.
        EXPECT_EQ(std::type_index(typeid(*node)), type) << key;
    }
}

TEST_F(AnimationBlendTest, AConditionalBlendFadesItsLayerInWhileTheConditionHoldsAndOutAfter)
{
    Ref<AnimationGraph::AnimationGraph> graph =
        Layered("Conditional Blend", m_Bent,
                {Endpoint("Condition", true), Endpoint("Weight", 1.0f), Endpoint("Additive", false),
                 Endpoint("BlendRootBone", Bone(0)), Endpoint("BlendInDuration", 0.5f), Endpoint("BlendOutDuration", 0.5f)});
    ASSERT_TRUE(graph);
    auto& blend = static_cast<ConditionalBlend&>(*graph->Nodes[1]);
    EXPECT_EQ(blend.BlendWeight, 0.0f);
    // Each 0.1 s step moves the fade by 0.1 / 0.5 = 0.2, so the first frame already shows 0.2. The
    // sixth step shows that the weight is held at 1.
    for (float expected : {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f}) {
        graph->Process(0.1f);
        EXPECT_NEAR(blend.BlendWeight, expected, 1e-5f);
        EXPECT_NEAR(ArmDegrees(*graph->GetPose()), 90.0f * expected, 1e-2f);
    }
    WriteInput(*graph, 1, "Condition", uint8_t(0));
    for (float expected : {0.8f, 0.6f, 0.4f}) {
        graph->Process(0.1f);
        EXPECT_NEAR(blend.BlendWeight, expected, 1e-5f);
    }

    // A fade shorter than 0.0001 s is a switch; a weight of 0 shows the base while the layer still runs.
    WriteInput(*graph, 1, "Condition", uint8_t(1));
    // From 0.4 an ordinary fade would reach 0.6 in one step; this duration takes it straight to 1.
    // BlendWeight is the fade's progress alone and the Weight pin scales the result separately, so
    // it reads 1 while the arm stays at 0 degrees.
    WriteInput(*graph, 1, "BlendInDuration", 0.00005f);
    WriteInput(*graph, 1, "Weight", 0.0f);
    auto& layer = static_cast<AnimationPlayer&>(*blend.Graph->Nodes[0]);
    // Ten steps of 0.1 s stay inside the 2 s clip, so no wrap can make the later time the smaller
    // one.
    const float layerTime = layer.Time;
    graph->Process(0.1f);
    EXPECT_EQ(blend.BlendWeight, 1.0f);
    EXPECT_NEAR(ArmDegrees(*graph->GetPose()), 0.0f, 1e-2f);
    EXPECT_GT(layer.Time, layerTime);
}

TEST_F(AnimationBlendTest, AOneShotPlaysOncePerTriggerWithItsFadesAndReportsItsEnd)
{
    Ref<AnimationGraph::AnimationGraph> graph =
        Layered("One Shot", m_Bent,
                {Endpoint("Weight", 0.8f), Endpoint("Additive", false), Endpoint("BlendRootBone", Bone(0)),
                 Endpoint("BlendInDuration", 0.1f), Endpoint("BlendOutDuration", 0.1f)});
    ASSERT_TRUE(graph);
    int finished = 0;
    // The event is looked up as "OnFinished" but hands its receivers the id "Finished".
    graph->Nodes[1]->OutEvents.at(Identifier("OnFinished"))->Destinations.push_back(
        std::make_shared<NodeGraph::ProcessorBase::InputEvent>([&](Identifier id) {
            EXPECT_EQ(id, Identifier("Finished"));
            ++finished;
        }));
    auto& shot = static_cast<OneShot&>(*graph->Nodes[1]);
    auto trigger = [&] { shot.InEvents.at(Identifier("Trigger"))(Identifier("Trigger")); };
    graph->Process(0.0625f);
    EXPECT_NEAR(ArmDegrees(*graph->GetPose()), 0.0f, 1e-2f) << "idle";

    // Two triggers before a step start one play.
    trigger();
    trigger();
    // Steps of 1/16 s add up exactly: 0.0625 is in the fade-in, 1.9375 in the fade-out, 2 the end.
    for (int frame = 1; frame <= 33; frame++) {
        if (frame == 10)
            trigger(); // while playing: dropped
        graph->Process(0.0625f);
        const float elapsed = 0.0625f * float(frame);
        // Frame 1 is at 0.0625 s: 0.8 * 0.0625 / 0.1 = 0.5, an arm at 45 degrees, and frame 31
        // mirrors it before the end. Between the fades the arm holds 90 * 0.8 = 72 degrees.
        float weight = 0.8f;
        if (elapsed < 0.1f)
            weight = 0.8f * elapsed / 0.1f;
        else if (elapsed > 1.9f)
            weight = std::max(0.0f, 0.8f * (2.0f - elapsed) / 0.1f);
        if (frame == 33)
            weight = 0.0f;
        EXPECT_NEAR(ArmDegrees(*graph->GetPose()), 90.0f * weight, 2e-2f) << "at " << elapsed;
        // Frame 32 lands exactly on 2 s with the layer faded out but no end reported; the event
        // comes with the step that goes past the end. Had the trigger at frame 10 restarted the
        // clip, the end would come later than frame 33.
        EXPECT_EQ(finished, frame == 33 ? 1 : 0) << "at " << elapsed;
    }
    EXPECT_FALSE(shot.Playing);
}

TEST_F(AnimationBlendTest, AOneShotOfNoDurationPlaysOnShowingTheBase)
{
    const AssetHandle instant = AddClip(m_Three, "Instant", MakeClip(*m_Three.GetSkeleton(), 1, BindSlots()));
    Ref<AnimationGraph::AnimationGraph> graph =
        Layered("One Shot", instant,
                {Endpoint("Weight", 1.0f), Endpoint("Additive", false), Endpoint("BlendRootBone", Bone(0)),
                 Endpoint("BlendInDuration", 0.1f), Endpoint("BlendOutDuration", 0.1f)});
    ASSERT_TRUE(graph);
    auto& shot = static_cast<OneShot&>(*graph->Nodes[1]);
    shot.InEvents.at(Identifier("Trigger"))(Identifier("Trigger"));
    for (int frame = 0; frame < 5; frame++)
        graph->Process(0.25f);
    // The single sample gives a clip of zero length, which has no end to pass, so the shot still
    // counts as playing after 1.25 s.
    EXPECT_TRUE(shot.Playing);
    EXPECT_NEAR(ArmDegrees(*graph->GetPose()), 0.0f, 1e-2f);
}

// The layer fully on: from the root every slot and the root motion are the layer's; from "spine" the root
// and hips slots and the root motion stay the base's.
TEST_F(AnimationBlendTest, ABlendRootBoneKeepsTheBaseAboveIt)
{
    for (int32_t bone : {0, 2}) {
        Ref<AnimationGraph::AnimationGraph> graph =
            Layered("Conditional Blend", m_Clips.Turn,
                    {Endpoint("Condition", true), Endpoint("Weight", 1.0f), Endpoint("Additive", false),
                     Endpoint("BlendRootBone", Bone(bone)), Endpoint("BlendInDuration", 0.0f),
                     Endpoint("BlendOutDuration", 0.0f)},
                    m_Clips.Lift);
        ASSERT_TRUE(graph);
        // A fade-in of 0 gives the layer full weight in this first step. Turn lasts 1 s, so 0.5 s
        // puts its arm at 45 degrees.
        graph->Process(0.5f);
        const Pose& pose = *graph->GetPose();
        const bool whole = bone == 0;
        ExpectArmDegrees(pose, 45.0f, "bone " + std::to_string(bone));
        EXPECT_NEAR(pose.GetBoneTransforms()[2].Translation.y, 1.0f, 1e-4f) << "Turn's spine";
        // Turn carries its root 2 units along z over its length, hence 1 at the halfway point;
        // Lift leaves its root at 0.
        EXPECT_NEAR(pose.GetBoneTransforms()[0].Translation.z, whole ? 1.0f : 0.0f, 1e-4f) << bone;
        EXPECT_NEAR(pose.RootMotion.Translation.z, whole ? 1.0f : 0.0f, 1e-4f) << bone;
        EXPECT_NEAR(pose.AnimationDuration, 2.0f, 1e-6f) << "the base's";
    }
}

TEST_F(AnimationBlendTest, APoseBlendAddsOrBlendsItsSecondPoseAndPassesALonePoseOn)
{
    // The sources are never processed: Init already fills their poses. Turn at 0.5 has its arm at
    // 45 degrees and its spine at height 1; Lift at its end has 0 degrees and height 2.
    AnimationNodeHarness turn("Sample Animation", 3), lift("Sample Animation", 3);
    turn.Set("Animation", Handle(m_Clips.Turn)).Set("Ratio", 0.5f).Init(m_Three.GetSkeleton());
    lift.Set("Animation", Handle(m_Clips.Lift)).Set("Ratio", 1.0f).Init(m_Three.GetSkeleton());

    for (bool additive : {true, false}) {
        AnimationNodeHarness blend("Pose Blend", 3);
        blend.Node->Streams.InStreams.at(Identifier("PoseA")) = turn.Out("Pose");
        blend.Node->Streams.InStreams.at(Identifier("PoseB")) = lift.Out("Pose");
        blend.Set("Alpha", 0.5f).Set("Additive", additive).Set("Bone", Bone(0)).Init(m_Three.GetSkeleton()).Process();
        const Pose& pose = PoseOf(blend);
        // The spine is the same in both modes: 1 + 0.5 * (2 - 1) added, (1 + 2) / 2 blended. The
        // arm tells them apart: Lift adds no rotation to the 45 degrees, while blending halves
        // them.
        EXPECT_NEAR(pose.GetBoneTransforms()[2].Translation.y, 1.5f, 1e-4f) << additive;
        ExpectArmDegrees(pose, additive ? 45.0f : 22.5f, additive ? "added" : "blended");
        EXPECT_EQ(pose.AnimationTime, 0.0f) << "left as it was";
    }

    AnimationNodeHarness lone("Pose Blend", 3);
    // PoseB stays unconnected, so PoseA passes through whole, its time included, and Alpha does
    // not weaken it.
    lone.Node->Streams.InStreams.at(Identifier("PoseA")) = turn.Out("Pose");
    lone.Set("Alpha", 0.5f).Set("Additive", false).Set("Bone", Bone(0)).Init(m_Three.GetSkeleton()).Process();
    EXPECT_EQ(PoseOf(lone).AnimationTime, 0.5f);
    ExpectArmDegrees(PoseOf(lone), 45.0f, "copied");
}

// Drives a lone Ranged Blend through a harness, with no graph around it.
class AnimationRangedBlendTest : public ClipRigTest {
protected:
    struct Ranged {
        AnimationNodeHarness Harness{"Ranged Blend", 3};
        RangedBlend& Node() { return static_cast<RangedBlend&>(*Harness.Node); }
    };
    // Both ranges keep the node's defaults, under which the expectations take Value itself as B's
    // share: 0 is all A, 0.5 half of each.
    Ranged Make(AssetHandle a, AssetHandle b, float value, bool synchronize, float offsetA = 0.0f, bool loopA = true)
    {
        Ranged ranged;
        ranged.Harness.Set("AnimationA", Handle(a)).Set("AnimationB", Handle(b)).Set("Value", value)
            .Set("Synchronize", synchronize).Set("OffsetA", offsetA).Set("LoopA", loopA).Init(m_Three.GetSkeleton());
        return ranged;
    }
};

TEST_F(AnimationRangedBlendTest, TheMixIsWhereTheValueLiesFromRangeAToRangeB)
{
    struct Case {
        float RangeA, RangeB, Value, Mix;
    };
    // The mix is (Value - RangeA) / (RangeB - RangeA) held to 0..1, which also covers a reversed
    // range: (7.5 - 10) / (0 - 10) = 0.25. Equal ends would divide by zero; there a value below
    // the edge gives 0 and one on it gives 1.
    const std::vector<Case> cases = {{0, 10, 2.5f, 0.25f}, {0, 10, -1, 0}, {0, 10, 12, 1}, {10, 0, 7.5f, 0.25f},
                                     {3, 3, 2, 0},         {3, 3, 3, 1}}; // a range of no width is a step
    for (const Case& c : cases) {
        AnimationNodeHarness ranged("Ranged Blend", 3);
        ranged.Set("RangeA", c.RangeA).Set("RangeB", c.RangeB).Set("Value", c.Value).Init(m_Three.GetSkeleton());
        EXPECT_EQ(static_cast<RangedBlend&>(*ranged.Node).Mix(), c.Mix) << c.RangeA << " " << c.RangeB << " " << c.Value;
    }
}

TEST_F(AnimationRangedBlendTest, SynchronisedClipsRunOnOneTimeOverTheBlendedLength)
{
    struct Case {
        bool Synchronize;
        float TimeA, TimeB, Duration;
    };
    // Synchronised, the length is the mix of 1 s and 2 s, and both clocks reach 0.3 / 1.5 = 0.2.
    // Otherwise each clip uses its own length, 0.3 / 1 and 0.3 / 2, and the pose reports A's.
    for (const Case& c : std::vector<Case>{{true, 0.2f, 0.2f, 1.5f}, {false, 0.3f, 0.15f, 1.0f}}) {
        Ranged ranged = Make(m_Clips.Turn, m_Clips.Lift, 0.5f, c.Synchronize);
        ranged.Harness.Process(0.3f);
        EXPECT_NEAR(ranged.Node().ClockA.Time, c.TimeA, 1e-6f) << c.Synchronize;
        EXPECT_NEAR(ranged.Node().ClockB.Time, c.TimeB, 1e-6f) << c.Synchronize;
        const Pose& pose = PoseOf(ranged.Harness);
        EXPECT_NEAR(pose.AnimationDuration, c.Duration, 1e-6f) << c.Synchronize;
        EXPECT_NEAR(pose.AnimationTime, c.TimeA, 1e-6f) << c.Synchronize;
        // Half Turn's arm, half Lift's spine, each at its own time.
        ExpectArmDegrees(pose, TurnArmDegrees(c.TimeA) / 2.0f, "arm");
        // LiftSpineTranslation takes seconds, so B's fraction is multiplied by Lift's 2 s. Turn's
        // spine stays at height 1.
        EXPECT_NEAR(pose.GetBoneTransforms()[2].Translation.y, (1.0f + LiftSpineTranslation(2.0f * c.TimeB).y) / 2.0f, 1e-4f);
    }
}

TEST_F(AnimationRangedBlendTest, AnOffsetAtInitStartsTheFirstFrameThere)
{
    Ranged ranged = Make(m_Clips.Turn, m_Clips.Lift, 0.0f, false, 0.25f);
    ranged.Harness.Process(0.1f);
    // 0.25 + 0.1: an offset that was dropped would give 0.1, one applied twice 0.6.
    EXPECT_NEAR(ranged.Node().ClockA.Time, 0.35f, 1e-6f);
}

TEST_F(AnimationRangedBlendTest, AFinishedAStopsAndASynchronisedLoopingBLoopsEveryFrame)
{
    Ranged ranged = Make(m_Clips.Turn, m_Clips.Lift, 0.5f, true, 0.0f, false);
    int& finishA = ranged.Harness.Count("OnFinishA");
    int& loopB = ranged.Harness.Count("OnLoopB");
    // One second is two thirds of the 1.5 s blend, so frame 2 passes the end. A finishes once and
    // rests at 1, while B counts a loop in that frame and in each later one, ending at 0 rather
    // than at a remainder.
    for (int frame = 1; frame <= 4; frame++) {
        ranged.Harness.Process(1.0f);
        EXPECT_EQ(finishA, frame >= 2 ? 1 : 0) << frame;
        EXPECT_EQ(loopB, std::max(0, frame - 1)) << frame;
    }
    EXPECT_EQ(ranged.Node().ClockA.Time, 1.0f);
    EXPECT_EQ(ranged.Node().ClockB.Time, 0.0f);
}

TEST_F(AnimationRangedBlendTest, ABlendOfNoLengthHoldsWithoutEventsOrNaN)
{
    const AssetHandle instant = AddClip(m_Three, "Instant", MakeClip(*m_Three.GetSkeleton(), 1, BindSlots()));
    // A value of 0 makes the blended length A's, which is zero, so a step has nothing to be
    // divided by. B has a length of its own but is synchronised, so it waits at 0 too.
    Ranged ranged = Make(instant, m_Clips.Turn, 0.0f, true);
    int& loops = ranged.Harness.Count("OnLoopA");
    ranged.Harness.Process(0.5f).Process(0.5f);
    EXPECT_EQ(loops, 0);
    EXPECT_EQ(ranged.Node().ClockA.Time, 0.0f);
    EXPECT_EQ(ranged.Node().ClockB.Time, 0.0f);
    EXPECT_EQ(PoseOf(ranged.Harness).AnimationDuration, 0.0f);
}

} // namespace
