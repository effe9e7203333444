/*
 * Plays short linear clips through a player node on a two-joint arm and checks time, events and
 * pose after single frames. The fixture builds a harness per player, binds the input pins, runs
 * Init, and the tests then call Process and read the joint states output. Playback time is
 * normalised to 0..1, while frame lengths and clip lengths are in seconds. Tests that change an
 * input write straight into the value behind the pin, so the node meets the change in its next
 * Process.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "MotionGraph/MotionClipAssets.h"
#include "MotionGraph/MotionGraphTestSupport.h"
#include "Tovin/MotionGraph/Nodes/MotionPlayer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class MotionClipPlayer : public ::testing::Test {
protected:
    // A player on the arm with that clip and inputs; the harness keeps the input values.
    NodeHarness& Player(AssetHandle clip, float speed = 1.0f, bool loop = true, float offset = 0.0f)
    {
        // Each call replaces the harness, so a reference returned by an earlier call dangles from
        // here on.
        m_Harness = std::make_unique<NodeHarness>("Motion Player", 2, 2);
        // The pins are bound before Init, so the node finds its inputs there. The handle goes
        // through uint64_t because the pin carries it as an int64_t.
        m_Harness->Set("Motion", int64_t(uint64_t(clip)))
            .Set("PlaybackSpeed", speed)
            .Set("Offset", offset)
            .Set("Loop", loop)
            .Init(m_Arm.Model, m_Arm.Data);
        return *m_Harness;
    }
    // The cast is unchecked: it needs Player() to have run first, which also makes the node a
    // Motion Player.
    MotionGraph::MotionPlayer& Node() { return static_cast<MotionGraph::MotionPlayer&>(*m_Harness->Node); }

    // Members are destroyed in reverse order: the harness and its node go before the model and
    // data given to Init, and the project goes last.
    MotionClipProject m_Project;
    LoadedModel m_Arm;
    std::unique_ptr<NodeHarness> m_Harness;
};

} // namespace

// Normalised time, loop and finish events, and the reported duration, over one frame each.
TEST_F(MotionClipPlayer, AdvancesWrapsAndStopsByTheTable)
{
    // Start and Time are normalised, Seconds and Frame are seconds. Duration is the clip length
    // divided by the size of the speed, 3 s / 2 = 1.5 s, but the plain clip length at speed 0.
    struct Case {
        const char* Name;
        float Seconds, Speed;
        bool Loop;
        float Start, Frame;
        float Time;
        size_t Loops, Finishes;
        float Duration;
    } cases[] = {
        {"loop, speed 1, 5 s over a 2 s clip", 2.0f, 1.0f, true, 0.0f, 5.0f, 0.5f, 2, 0, 2.0f},
        {"speed -1 from 0.1 over 0.2 s", 1.0f, -1.0f, true, 0.1f, 0.2f, 0.9f, 1, 0, 1.0f},
        {"no loop past the end", 1.0f, 1.0f, false, 0.5f, 0.8f, 1.0f, 0, 1, 1.0f},
        {"no loop, backwards past the start", 1.0f, -1.0f, false, 0.5f, 0.8f, 0.0f, 0, 1, 1.0f},
        {"speed 2 on a 3 s clip", 3.0f, 2.0f, true, 0.0f, 0.3f, 0.2f, 0, 0, 1.5f},
        {"speed 0 keeps still", 3.0f, 0.0f, true, 0.25f, 1.0f, 0.25f, 0, 0, 3.0f},
        {"loop, 4.2 s over a 1 s clip", 1.0f, 1.0f, true, 0.0f, 4.2f, 0.2f, 4, 0, 1.0f},
        {"speed 1e30 returns, firing the queue's worth", 1.0f, 1e30f, true, 0.0f, 0.1f, 0.0f, 1024, 0, 1e-30f},
        {"speed -1e30 backwards", 1.0f, -1e30f, true, 0.5f, 0.1f, 0.0f, 1024, 0, 1e-30f},
    };
    uint64_t handle = 200;
    // In the first case 5 s / 2 s = 2.5 clip lengths: two loops, and 0.5 left as the time.
    // Backwards, 0.1 - 0.2 = -0.1 wraps to 0.9 with one loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const AssetHandle clip = AddMotion(++handle, LinearClip(2, c.Seconds));
        NodeHarness& player = Player(clip, c.Speed, c.Loop, c.Start);
        // Listening starts after Init and before the only frame, so the counts belong to that
        // frame.
        auto loops = Listen(*player.Node, "OnLoop");
        auto finishes = Listen(*player.Node, "OnFinish");
        player.Process(c.Frame);
        EXPECT_NEAR(Node().Time, c.Time, 1e-5);
        EXPECT_EQ(loops->size(), c.Loops);
        EXPECT_EQ(finishes->size(), c.Finishes);
        // The id handed to a listener is "Loop", not the "OnLoop" name it listens on.
        for (Identifier id : *loops)
            EXPECT_EQ(id, Identifier("Loop"));
        for (Identifier id : *finishes)
            EXPECT_EQ(id, Identifier("Finish"));
        const MotionGraph::JointStates& out = player.OutJointStates();
        EXPECT_FLOAT_EQ(out.MotionDuration, c.Duration);
        EXPECT_FLOAT_EQ(out.MotionTimePos, Node().Time);
        // The second track climbs 0.2 per second of clip: 0.2 x 2 s x 0.5 = 0.2 in the first case.
        EXPECT_NEAR(out.Positions()[1], 0.2 * c.Seconds * c.Time, 1e-5);
        // The velocity is the clip's own: playback speed, even 0 or negative, does not scale it.
        EXPECT_NEAR(out.Velocities()[0], 0.1, 1e-6);
    }
}

TEST_F(MotionClipPlayer, AFinishedPlayerHoldsItsEndUntilSetTime)
{
    const AssetHandle clip = AddMotion(300, LinearClip(2, 1.0f));
    NodeHarness& player = Player(clip, 1.0f, false);
    auto finishes = Listen(*player.Node, "OnFinish");
    // The first frame passes the end and fires the event; the two after it must not fire it again.
    player.Process(1.5f).Process(0.5f).Process(0.5f);
    EXPECT_EQ(finishes->size(), 1u);
    EXPECT_TRUE(Node().Stopped);
    EXPECT_NEAR(player.OutJointStates().Positions()[0], 0.1, 1e-6);

    // SetTime refreshes the pose without a Process and lets the player run again.
    player.Node->SetTime(0.0f);
    EXPECT_NEAR(player.OutJointStates().Positions()[0], 0.0, 1e-6);
    player.Process(0.25f);
    EXPECT_NEAR(Node().Time, 0.25f, 1e-6);
    EXPECT_NEAR(player.OutJointStates().Positions()[0], 0.025, 1e-6);
}

// A change of the offset moves the playback once; holding the new offset moves it no further.
TEST_F(MotionClipPlayer, AnOffsetChangeShiftsThePlaybackOnce)
{
    const AssetHandle clip = AddMotion(301, LinearClip(2, 2.0f));
    NodeHarness& player = Player(clip);
    player.Process(0.2f);
    EXPECT_NEAR(Node().Time, 0.1f, 1e-6);
    *reinterpret_cast<float*>(player.Input("Offset").GetRawData()) = 0.25f;
    player.Process(0.2f);
    // The offset is normalised too: 0.1 + 0.25 for the change + 0.2 s / 2 s = 0.45.
    EXPECT_NEAR(Node().Time, 0.45f, 1e-6);
    player.Process(0.2f);
    EXPECT_NEAR(Node().Time, 0.55f, 1e-6);
}

// A handle without an asset keeps the clip playing; an asset without a clip leaves the rest pose.
TEST_F(MotionClipPlayer, MissingAndEmptyMotions)
{
    const AssetHandle clip = AddMotion(302, LinearClip(2, 2.0f));
    NodeHarness& player = Player(clip);
    player.Process(1.0f);
    *reinterpret_cast<int64_t*>(player.Input("Motion").GetRawData()) = 9999;
    player.Process(0.5f);
    EXPECT_FLOAT_EQ(player.OutJointStates().MotionDuration, 2.0f);
    EXPECT_NEAR(player.OutJointStates().Positions()[0], 0.1 * 2.0 * Node().Time, 1e-6);

    const AssetHandle empty = AddMotion(303, nullptr);
    // This destroys the first harness, so player must not be used below.
    NodeHarness& idle = Player(empty);
    idle.Process(0.5f);
    EXPECT_EQ(idle.OutJointStates().MotionDuration, 0.0f);
    // With a keyframe in the model, the rest pose is its first keyframe.
    EXPECT_EQ(idle.OutJointStates().Positions()[0], m_Arm.Model->key_qpos[0]);
}

// A clip of one sample has no length: the player holds that sample rather than reaching an infinite time.
TEST_F(MotionClipPlayer, AClipOfNoLengthHoldsItsSample)
{
    const AssetHandle clip = AddMotion(304, LinearClip(2, 0.0f, 0.1f, 0.5f));
    NodeHarness& player = Player(clip);
    auto loops = Listen(*player.Node, "OnLoop");
    player.Process(0.1f);
    EXPECT_TRUE(loops->empty());
    // Dividing the 0.1 s frame by a length of 0 would give infinity.
    EXPECT_EQ(Node().Time, 0.0f);
    EXPECT_NEAR(player.OutJointStates().Positions()[1], 0.5, 1e-6);
}

TEST_F(MotionClipPlayer, SampleMotionClampsItsRatio)
{
    const AssetHandle clip = AddMotion(305, LinearClip(2, 2.0f));
    NodeHarness sample("Sample Motion", 2, 2);
    sample.Set("Motion", int64_t(uint64_t(clip))).Set("Ratio", 1.5f).Init(m_Arm.Model, m_Arm.Data);
    // Init alone already samples, with the ratio 1.5 clamped to 1; no Process has run yet.
    EXPECT_FLOAT_EQ(sample.OutJointStates().MotionTimePos, 1.0f);
    EXPECT_FLOAT_EQ(sample.OutJointStates().MotionDuration, 2.0f);
    EXPECT_NEAR(sample.OutJointStates().Positions()[0], 0.2, 1e-6);
    *reinterpret_cast<float*>(sample.Input("Ratio").GetRawData()) = 0.25f;
    // The 3 s step has no effect, as the ratio alone picks the time: 0.25 x 2 s x 0.2 = 0.1.
    sample.Process(3.0f);
    EXPECT_NEAR(sample.OutJointStates().Positions()[1], 0.1, 1e-6);
}
