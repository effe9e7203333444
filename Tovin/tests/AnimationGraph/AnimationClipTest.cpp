/*
 * Checks the nodes that turn a clip into a pose: the player, which advances a time and fires loop
 * and finish events, and the sampler, which shows a clip at a given ratio. Time is a fraction of
 * the clip, so a step adds seconds times speed over length. Many expectations follow from Turn, a
 * 1 s clip whose arm goes from 0 to 90 degrees while its root travels 2 units along z. Pins are
 * set before Init and changed later with Write, which the next Process picks up.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationGraph/AnimationClipTestSupport.h"
#include "Tovin/AnimationGraph/Nodes/AnimationPlayer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class AnimationClipTest : public ClipRigTest {
protected:
    // A player of the clip on the 3-bone chain, with its events counted.
    struct Player {
        AnimationNodeHarness Harness{"Animation Player", 3};
        // Both pointers refer to the harness's counters and are null until Play sets them.
        int* Loops = nullptr;
        int* Finishes = nullptr;
        AnimationGraph::AnimationPlayer& Node() { return static_cast<AnimationGraph::AnimationPlayer&>(*Harness.Node); }
        const Pose& Out() { return *Node().out_Pose; }
    };

    Player Play(AssetHandle clip, float speed = 1.0f, bool loop = true, float offset = 0.0f)
    {
        Player player;
        player.Loops = &player.Harness.Count("OnLoop");
        player.Finishes = &player.Harness.Count("OnFinish");
        // Set before Init, the offset is the starting time; written later, it shifts the time by
        // its change.
        player.Harness.Set("Animation", int64_t(uint64_t(clip)))
            .Set("PlaybackSpeed", speed)
            .Set("Loop", loop)
            .Set("Offset", offset)
            .Init(m_Three.GetSkeleton());
        return player;
    }
};

TEST_F(AnimationClipTest, ALoopingPlayerWrapsWithOneLoopPerTurnAndRootMotionAcrossTheWrap)
{
    struct Case {
        float Speed, From, Step, Time;
        int Loops;
        float RootMotionZ;
    };
    // Turn's root is at 2 * time, so a step's motion is the distance from the old time to the new,
    // by way of the clip's end when it wraps. The second row fires four loops, yet its motion is
    // just 0.4 - 0: the whole turns are not added.
    const std::vector<Case> cases = {
        {1.0f, 0.9f, 0.25f, 0.15f, 1, 0.5f},   // forwards past the end: (2 - 1.8) + 0.3
        {1.0f, 0.0f, 4.2f, 0.2f, 4, 0.4f},     // four turns in one step; the time is past where it was
        {-1.0f, 0.25f, 0.5f, 0.75f, 1, -1.0f}, // backwards past the start: (1.5 - 2) - 0.5
        {1.0f, 0.2f, 0.5f, 0.7f, 0, 1.0f},     // no wrap: 1.4 - 0.4
    };
    for (const Case& c : cases) {
        Player player = Play(m_Clips.Turn, c.Speed);
        player.Node().SetAnimationTime(c.From);
        player.Harness.Process(c.Step);
        const std::string label = "from " + std::to_string(c.From) + " by " + std::to_string(c.Step);
        EXPECT_NEAR(player.Node().Time, c.Time, 1e-5f) << label;
        EXPECT_NEAR(player.Out().AnimationTime, c.Time, 1e-5f) << label;
        EXPECT_EQ(*player.Loops, c.Loops) << label;
        EXPECT_EQ(*player.Finishes, 0) << label;
        EXPECT_NEAR(player.Out().RootMotion.Translation.z, c.RootMotionZ, 1e-4f) << label;
        ExpectArmDegrees(player.Out(), TurnArmDegrees(c.Time), label);
    }
}

TEST_F(AnimationClipTest, APlayerThatDoesNotLoopStopsOnceAndThenIgnoresItsOffset)
{
    for (float speed : {1.0f, -1.0f}) {
        Player player = Play(m_Clips.Turn, speed, false);
        player.Node().SetAnimationTime(speed > 0.0f ? 0.8f : 0.2f);
        player.Harness.Process(0.5f);
        // 0.8 + 0.5 and 0.2 - 0.5 both overshoot, and the time is held exactly at the end it ran
        // into.
        const float end = speed > 0.0f ? 1.0f : 0.0f;
        EXPECT_EQ(player.Node().Time, end);
        EXPECT_TRUE(player.Node().Finished);
        EXPECT_EQ(*player.Finishes, 1);
        // Fired lists the events in order, so a size of 1 also rules out a loop event beside the
        // finish.
        ASSERT_EQ(player.Harness.Fired.size(), 1u);
        EXPECT_EQ(player.Harness.Fired[0], Identifier("Finish"));
        player.Harness.Write("Offset", 0.5f).Process(0.1f).Process(0.1f);
        EXPECT_EQ(player.Node().Time, end);
        EXPECT_EQ(*player.Finishes, 1);
        // Setting the time plays again, the offset change now applied.
        player.Node().SetAnimationTime(0.2f);
        player.Harness.Process(0.1f);
        EXPECT_FALSE(player.Node().Finished);
        // 0.2 plus the pending offset change of 0.5, then one step in the direction of play: 0.8
        // forwards, 0.6 backwards.
        EXPECT_NEAR(player.Node().Time, 0.7f + 0.1f * speed, 1e-6f);
    }
}

TEST_F(AnimationClipTest, TheReportedDurationIsTheClipsLengthAtTheNodesAndTheAssetsSpeed)
{
    const AssetHandle threeSeconds = AddClip(m_Three, "Still", MakeClip(*m_Three.GetSkeleton(), 91, BindSlots()));
    const AssetHandle halfSpeedTurn = AddClipAsset(m_Three, "Turn", 0.5f);
    struct Case {
        AssetHandle Clip;
        float Speed, Duration, TimeAfterHalfASecond;
    };
    // Three seconds at speed 2 last 1.5 s, and 0.5 / 1.5 is a third. The tiny speed is left out of
    // the duration, which stays 1 s instead of 20000, but still drives the time: 0.5 * 0.00005. In
    // the last row the asset's 0.5 and the node's 2 cancel out.
    const std::vector<Case> cases = {{threeSeconds, 2.0f, 1.5f, 1.0f / 3.0f},
                                     {m_Clips.Turn, 0.00005f, 1.0f, 0.000025f},
                                     {halfSpeedTurn, 2.0f, 1.0f, 0.5f}}; // the natural rate
    for (const Case& c : cases) {
        Player player = Play(c.Clip, c.Speed);
        EXPECT_NEAR(player.Out().AnimationDuration, c.Duration, 1e-6f) << c.Speed;
        player.Harness.Process(0.5f);
        EXPECT_NEAR(player.Node().Time, c.TimeAfterHalfASecond, 1e-6f) << c.Speed;
    }
}

TEST_F(AnimationClipTest, AnOffsetChangeShiftsTheTimeOnceBeforeTheAdvance)
{
    Player player = Play(m_Clips.Turn);
    player.Harness.Process(0.1f);
    EXPECT_NEAR(player.Node().Time, 0.1f, 1e-6f);
    player.Harness.Write("Offset", 0.25f).Process(0.1f);
    // 0.1 + 0.25 + 0.1. The next step adds 0.1 alone, so the pin's change is applied, not its
    // value in each frame.
    EXPECT_NEAR(player.Node().Time, 0.45f, 1e-6f);
    player.Harness.Process(0.1f);
    EXPECT_NEAR(player.Node().Time, 0.55f, 1e-6f);
}

TEST_F(AnimationClipTest, AClipOfAnotherRigPlaysThroughTheBoneMapAsTheRigsOwnClip)
{
    AnimationNodeHarness own("Sample Animation", 3), other("Sample Animation", 3);
    own.Set("Animation", int64_t(uint64_t(m_Clips.Turn))).Set("Ratio", 0.5f).Init(m_Three.GetSkeleton());
    other.Set("Animation", int64_t(uint64_t(m_Clips.TurnOther))).Set("Ratio", 0.5f).Init(m_Three.GetSkeleton());
    const Pose& a = PoseOf(own);
    const Pose& b = PoseOf(other);
    ExpectArmDegrees(a, 45.0f, "own clip");
    // The root, slot 0, is not compared.
    for (uint32_t slot = 1; slot < 4; slot++)
        ExpectSlotNear(b.GetBoneTransforms()[slot], a.GetBoneTransforms()[slot], "slot " + std::to_string(slot));
    auto& sampler = static_cast<AnimationGraph::SampleAnimation&>(*other.Node).Sampler;
    // A buffer here shows that the clip went through the bone map instead of being sampled
    // straight into the pose.
    EXPECT_NE(sampler.SourceTarget, nullptr);
    // Back to a clip of the rig: no retarget buffer is kept.
    other.Write("Animation", int64_t(uint64_t(m_Clips.Turn))).Process();
    EXPECT_EQ(sampler.SourceTarget, nullptr);
}

TEST_F(AnimationClipTest, AHandleWithoutAssetKeepsTheClipAndAnAssetWithoutClipKeepsThePose)
{
    Player player = Play(m_Clips.Turn, 1.0f, true, 0.25f);
    player.Harness.Process(0.25f);
    EXPECT_NEAR(player.Node().Time, 0.5f, 1e-6f);

    // A step of 0 s separates the restart from the advance: the new handle sends the time from 0.5
    // back to the offset, although it finds no asset and Turn stays in use.
    player.Harness.Write("Animation", int64_t(987654321)).Process(0.0f);
    EXPECT_NEAR(player.Node().Time, 0.25f, 1e-6f); // the offset again
    EXPECT_EQ(player.Node().Sampler.SpeedFactor, 1.0f);
    player.Harness.Process(0.25f);
    ExpectArmDegrees(player.Out(), TurnArmDegrees(0.5f), "kept clip");

    const AssetHandle noClip = AddClipAsset(m_Three, "NotInTheSource", 1.0f);
    player.Harness.Write("Animation", int64_t(uint64_t(noClip))).Process(0.25f);
    // This handle does find an asset, but the clip it names is not in the source. The clip is
    // dropped and the duration falls to 0, while the pose is not reset and keeps its arm at 45
    // degrees.
    EXPECT_EQ(player.Node().Sampler.Clip, nullptr);
    EXPECT_EQ(player.Out().AnimationDuration, 0.0f);
    ExpectArmDegrees(player.Out(), TurnArmDegrees(0.5f), "last pose");
}

TEST_F(AnimationClipTest, ASampledClipShowsItsRatioClampedAndNoRootMotion)
{
    struct Case {
        float Ratio, Time, Degrees;
    };
    for (const Case& c : std::vector<Case>{{-3.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 45.0f}, {7.0f, 1.0f, 90.0f}}) {
        AnimationNodeHarness sample("Sample Animation", 3);
        sample.Set("Animation", int64_t(uint64_t(m_Clips.Turn))).Set("Ratio", c.Ratio).Init(m_Three.GetSkeleton());
        const Pose& pose = PoseOf(sample);
        EXPECT_EQ(pose.AnimationTime, c.Time) << c.Ratio;
        EXPECT_EQ(pose.AnimationDuration, 1.0f) << c.Ratio;
        ExpectArmDegrees(pose, c.Degrees, "ratio " + std::to_string(c.Ratio));
        // The root's place stays in slot 0, 1 unit along z at mid-clip. Root motion is travel
        // between two times, which a single sample does not have, so it remains the identity.
        EXPECT_NEAR(pose.GetBoneTransforms()[0].Translation.z, 2.0f * c.Time, 1e-4f);
        EXPECT_EQ(pose.RootMotion.Translation, glm::vec3(0.0f));
        EXPECT_EQ(pose.RootMotion.Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

// Inputs no clip can play by: a clip of no length, a speed that is not a number, a speed no float time
// survives.
TEST_F(AnimationClipTest, HostileClipsAndSpeedsKeepTheTimeFiniteAndTheEventsBounded)
{
    // One sample makes a clip of zero length. Its 30 degree arm differs from the bind pose, so the
    // check below proves that the sample is still shown.
    const AssetHandle instant = AddClip(m_Three, "Instant", MakeClip(*m_Three.GetSkeleton(), 1, [this](uint32_t slot, float) {
        BoneTransform transform = BindSlots()(slot, 0.0f);
        if (slot == 3)
            transform.Rotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        return transform;
    }));
    Player still = Play(instant, 1.0f, true, 1.25f);
    still.Harness.Process(0.5f).Process(0.5f);
    // The offset 1.25 wraps to 0.25, and the two steps do not move it, as there is no length to
    // advance over.
    EXPECT_NEAR(still.Node().Time, 0.25f, 1e-6f);
    EXPECT_EQ(still.Out().AnimationDuration, 0.0f);
    EXPECT_EQ(*still.Loops + *still.Finishes, 0);
    ExpectArmDegrees(still.Out(), 30.0f, "the one sample");

    Player notANumber = Play(m_Clips.Turn);
    // The step with the NaN speed is held at 0.25; a NaN stored in the time would spoil each later
    // sum.
    notANumber.Harness.Process(0.25f).Write("PlaybackSpeed", std::numeric_limits<float>::quiet_NaN()).Process(0.25f);
    EXPECT_NEAR(notANumber.Node().Time, 0.25f, 1e-6f);
    // The infinite offset holds back the whole step, even the advance at speed 1, and leaves no
    // trace: with the offset at 0 again the next step gives 0.25 + 0.25.
    notANumber.Harness.Write("Offset", std::numeric_limits<float>::infinity()).Write("PlaybackSpeed", 1.0f).Process(0.25f);
    EXPECT_NEAR(notANumber.Node().Time, 0.25f, 1e-6f);
    notANumber.Harness.Write("Offset", 0.0f).Process(0.25f);
    EXPECT_NEAR(notANumber.Node().Time, 0.5f, 1e-6f); // recovers once the inputs do
    EXPECT_EQ(*notANumber.Loops, 0);

    Player fast = Play(m_Clips.Turn, 1e30f);
    fast.Harness.Process(1.0f / 60.0f);
    // About 1.7e28 turns pass in this step, so the number of events is capped. The time still ends
    // inside the clip, with 1 itself excluded.
    EXPECT_EQ(*fast.Loops, int(NodeGraph::MaxLoopEventsPerUpdate));
    EXPECT_GE(fast.Node().Time, 0.0f);
    EXPECT_LT(fast.Node().Time, 1.0f);
}

TEST_F(AnimationClipTest, ABufferTheCodecRefusesShowsTheBindPoseWhileTimeAndEventsRun)
{
    const AssetHandle refused = AddClip(m_Three, "Refused", RefusedClip(*m_Three.GetSkeleton(), 1.0f));
    Player player = Play(refused);
    // 1.5 s over a 1 s clip is one loop and a time of 0.5: the clock needs the clip's length, not
    // its decoded samples.
    player.Harness.Process(1.5f);
    EXPECT_NEAR(player.Node().Time, 0.5f, 1e-6f);
    EXPECT_EQ(*player.Loops, 1);
    // Skeleton bones count from 0 while the pose keeps the root in slot 0, so bone 0 is slot 1.
    for (uint32_t bone = 0; bone < 3; bone++)
        ExpectSlotNear(player.Out().GetBoneTransforms()[bone + 1], m_Three.GetSkeleton()->GetBoneTransform(bone),
                       "bone " + std::to_string(bone));
}

} // namespace
