/*
 * Drives a sampler directly, without a node around it, and checks what it writes into a joint
 * states buffer. Resolve picks the clip for a handle and model, and SampleAt then writes the pose
 * at a time in seconds. The sampler writes into the states passed to its constructor, so the tests
 * read results from that same object.
 */
#include <vector>

#include <gtest/gtest.h>
#include <mujoco/mujoco.h>

#include "MotionGraph/MotionClipAssets.h"
#include "MotionGraph/MotionClipFixtures.h"
#include "MotionGraph/MotionGraphTestSupport.h"
#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/MotionGraph/Nodes/MotionSampler.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

std::unique_ptr<CompressedMotion> Ramp(uint32_t tracks, float seconds)
{
    // Adding 0.5 rounds to the nearest sample, and the extra sample closes the last interval: 2 s
    // gives 61 samples.
    return RampClip(tracks, uint32_t(seconds * 30.0f + 0.5f) + 1);
}

class MotionClipSampler : public ::testing::Test {
protected:
    MotionClipProject m_Project;
};

} // namespace

TEST_F(MotionClipSampler, DrivesEveryCoordinateOrThoseAfterAFreeJoint)
{
    LoadedModel arm;
    char error[512] = "";
    mjModel* stub = mj_loadXML(MotionData("FreeArm.xml").c_str(), nullptr, error, sizeof(error));
    ASSERT_TRUE(arm.Model && stub) << error;
    ASSERT_EQ(stub->nq, 9);
    const AssetHandle clip = AddMotion(101, Ramp(2, 2.0f));

    for (const mjModel* model : { (const mjModel*)arm.Model, (const mjModel*)stub }) {
        auto states = MotionGraph::JointStates::CreateValue(model->nq, model->nv);
        MotionGraph::MotionSampler sampler(states);
        sampler.Resolve(clip, model);
        sampler.SampleAt(1.0f);
        // A free joint takes 7 positions (a point and a quaternion) but 6 velocities, so the two
        // offsets differ.
        const uint32_t p = model->nq == 9 ? 7 : 0, v = model->nq == 9 ? 6 : 0;
        EXPECT_EQ(sampler.Writer.PositionOffset, p);
        EXPECT_NEAR(states.Positions()[p + 1], 0.2, 1e-6);
        EXPECT_NEAR(states.Velocities()[v + 1], 0.2, 1e-6);
        // The clip has no tracks for the free joint, whose coordinates must keep the model's
        // defaults.
        for (uint32_t i = 0; i < p; i++)
            EXPECT_EQ(states.Positions()[i], model->qpos0[i]) << "free joint at rest, " << i;
    }
    mj_deleteModel(stub);
}

TEST_F(MotionClipSampler, TheTracksDecideOverDisagreeingFieldsWithOneWarning)
{
    LoadedModel arm;
    auto motion = Ramp(2, 2.0f);
    // Only the asset's field changes; the encoded tracks still last 2 s.
    motion->Duration = 5.0f;
    const AssetHandle handle = AddMotion(102, std::move(motion));
    LogCapture log;
    auto states = MotionGraph::JointStates::CreateValue(2, 2);
    MotionGraph::MotionSampler sampler(states);
    sampler.Resolve(handle, arm.Model);
    // The repeat checks that resolving the same asset again does not log again.
    sampler.Resolve(handle, arm.Model);
    EXPECT_FLOAT_EQ(sampler.GetDuration(), 2.0f);
    const std::string text = log.Text();
    const std::string warning =
        "Motion asset 102 describes 2 tracks over 5 s but its tracks hold 2 over 2 s; using the tracks";
    EXPECT_NE(text.find(warning), std::string::npos) << text;
    // The first and last match coincide only if the warning occurs once.
    EXPECT_EQ(text.find(warning), text.rfind(warning));
}

TEST_F(MotionClipSampler, MissingAssetKeepsTheClipAndAnEmptyAssetPlaysNothing)
{
    // Without a keyframe the rest pose comes from qpos0, which the end of this test compares with.
    LoadedModel arm(LoadedModel::Kind::ArmWithoutKeyframe);
    const AssetHandle clip = AddMotion(103, Ramp(2, 1.0f));
    const AssetHandle empty = AddMotion(104, nullptr);
    auto states = MotionGraph::JointStates::CreateValue(2, 2);
    MotionGraph::MotionSampler sampler(states);
    sampler.Resolve(clip, arm.Model);
    // No asset has handle 999, so the 1 s clip stays in place.
    sampler.Resolve(999, arm.Model);
    EXPECT_FLOAT_EQ(sampler.GetDuration(), 1.0f);

    sampler.Resolve(empty, arm.Model);
    EXPECT_EQ(sampler.Clip, nullptr);
    EXPECT_EQ(sampler.GetDuration(), 0.0f);

    // A buffer the reader refuses leaves the target at the rest pose.
    auto cut = Ramp(2, 1.0f);
    // Dropping one byte makes the buffer shorter than its header's counts require.
    cut->Tracks.pop_back();
    MotionGraph::MotionSampler refused(states);
    refused.Resolve(AddMotion(105, std::move(cut)), arm.Model);
    refused.SampleAt(0.5f);
    EXPECT_FALSE(refused.Context.IsBound());
    EXPECT_EQ(states.Positions()[0], arm.Model->qpos0[0]);
    EXPECT_EQ(states.Velocities()[1], 0.0);
}
