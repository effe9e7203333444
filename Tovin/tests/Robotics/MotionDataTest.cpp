/*
 * Writes small Parquet motion files, loads them and compares the numbers read back. The first
 * tests use the loader directly, with good files, bent columns and contents it refuses. The last
 * goes through the script calls, where a dataset is set up for one agent of a manager before its
 * frames are read, and reads outside it give defaults. The fixture owns the manager handles and
 * strings that a test creates.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InternalCalls.g.h"
#include "Support/LogCapture.h"
#include "Support/MotionFixtures.h"
#include "Tovin/Robotics/MotionData.h"
#include "Tovin/Robotics/RobotAgent.h"
#include "Tovin/Script/ScriptCall.h"

using namespace Tovin;
using namespace Tovin::InternalCalls;
using Tovin::Testing::MotionFile;

namespace {

// Makes strings for the calls and keeps ownership of them. They are freed with this object, so a
// caller must neither free one nor use it afterwards.
class Texts {
public:
    ~Texts()
    {
        for (Brenn::String& text : m_Texts)
            text.Free();
    }
    // Returned by value, so later growth of the vector cannot leave the caller with a dangling
    // reference.
    Brenn::String operator()(const std::string& text) { return m_Texts.emplace_back(Brenn::String::New(text)); }

private:
    std::vector<Brenn::String> m_Texts;
};

class MotionDataTest : public testing::Test {
protected:
    // Gives the script call reports a clock that stands still, so their lines do not depend on how
    // long a test takes.
    void SetUp() override { ScriptCall::ResetReports([] { return std::chrono::steady_clock::time_point{}; }); }
    // Runs before the members are destroyed, so the strings in m_Texts are still alive while the
    // managers go.
    void TearDown() override
    {
        for (const uint64_t handle : m_Managers)
            RobotManager_Destroy(handle);
    }
    uint64_t Create(int32_t count) { return m_Managers.emplace_back(RobotManager_Create(count)); }
    glm::vec3 Position(uint64_t manager, int32_t frame, int32_t body)
    {
        // Filled with 9, which no expected result contains, so a call that writes nothing cannot
        // pass for one that writes the zero default.
        glm::vec3 value(9.0f);
        CommandManager_GetDatasetMotionPosW(manager, 0, frame, body, &value);
        return value;
    }
    glm::quat Rotation(uint64_t manager, int32_t frame, int32_t body)
    {
        glm::quat value(9.0f, 9.0f, 9.0f, 9.0f);
        CommandManager_GetDatasetMotionQuatW(manager, 0, frame, body, &value);
        return value;
    }

    std::vector<uint64_t> m_Managers;
    Texts m_Texts;
    Testing::LogCapture m_Log;
};

// Reads as many floats as are expected and ignores the rest; the caller must know that many exist.
// The ASSERT leaves only this helper, so the calling test goes on.
void ExpectNear(const float* values, std::vector<float> expected)
{
    ASSERT_NE(values, nullptr);
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(values[k], expected[k], 1e-6f) << "component " << k;
}

} // namespace

TEST_F(MotionDataTest, AMotionLoadsEveryColumnWithRotationsScalarLast)
{
    MotionFile file;
    file.Frames = 100;
    Robotics::MotionData motion;
    ASSERT_TRUE(motion.Load(file.Write("motion-wave")));
    EXPECT_EQ(motion.Frames(), 100);
    EXPECT_EQ(motion.Fps(), 50);
    EXPECT_EQ(motion.Joints(), 2);
    EXPECT_EQ(motion.Bodies(), 3);
    // The positions carry their own indices: x is the body and y is 0.5 + 0.01 * frame. Frame 25
    // of body 2 gives 2 and 0.75, so mixed-up indices would show.
    ExpectNear(motion.BodyPosition(25, 2), {2.0f, 0.75f, 0.0f});
    // Comes out as x, y, z, w. The file stores w first, as the scalar-first identity case in the
    // next test shows.
    ExpectNear(motion.BodyOrientation(25, 2), {0.0f, 0.8f, 0.0f, 0.6f});
    ExpectNear(motion.BodyLinearVelocity(99, 0), {0.0f, 0.5f, 0.0f});
    ExpectNear(motion.BodyAngularVelocity(0, 2), {0.0f, 0.0f, 0.5f});
    ExpectNear(motion.JointPositions(25).data(), {0.25f, -0.5f});
    ExpectNear(motion.JointVelocities(3).data(), {0.5f, -1.0f});
    // Frame 100 and body 3 are one past the end. The body getters answer with null, the joint
    // getters with an empty range.
    EXPECT_EQ(motion.BodyPosition(100, 0), nullptr);
    EXPECT_EQ(motion.BodyPosition(0, 3), nullptr);
    EXPECT_TRUE(motion.JointPositions(-1).empty());
    const std::string log = m_Log.Text();
    EXPECT_NE(log.find("[MotionData] Loading 100 frames, 2 joints, 3 bodies at 50 FPS"), std::string::npos) << log;
    EXPECT_NE(log.find("[MotionData] Load successful"), std::string::npos) << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

TEST_F(MotionDataTest, MissingOrMisshapenColumnsStayZeroAndTheLoadGoesOn)
{
    struct Case {
        const char* Name;
        std::function<void(MotionFile&)> Bend;
        std::string Message; // "" no error line
        std::function<void(const Robotics::MotionData&)> Check;
    };
    // In the last row, 30 is 10 frames times 3 bodies: short lists are counted and reported in one
    // line. Their three values are w, x, y = 0.6, 0, 0.8; the absent z reads as 0, so the result
    // equals the full rotation.
    const std::vector<Case> cases = {
        {"no fps", [](MotionFile& f) { f.Without = {"fps"}; }, "",
         [](const auto& m) { EXPECT_EQ(m.Fps(), 0); }},
        {"no joint_vel", [](MotionFile& f) { f.Without = {"joint_vel"}; }, "[MotionData] Missing column: joint_vel",
         [](const auto& m) { ExpectNear(m.JointVelocities(4).data(), {0.0f, 0.0f}); }},
        {"two body lists of three", [](MotionFile& f) { f.Bodies = 2; f.NumBodies = 3; }, "",
         [](const auto& m) {
             // The num_bodies column sets the layout, not the list length. Body 2 therefore exists
             // and reads as zeros, while body 1 keeps its stored values.
             ExpectNear(m.BodyPosition(1, 2), {0.0f, 0.0f, 0.0f});
             // A missing rotation is four zeros here, not the identity that the script call gives
             // outside a motion.
             ExpectNear(m.BodyOrientation(1, 2), {0.0f, 0.0f, 0.0f, 0.0f});
             ExpectNear(m.BodyPosition(1, 1), {1.0f, 0.51f, 0.0f});
         }},
        {"identity stored scalar first", [](MotionFile& f) { f.Quat = {1.0, 0.0, 0.0, 0.0}; }, "",
         [](const auto& m) { ExpectNear(m.BodyOrientation(0, 0), {0.0f, 0.0f, 0.0f, 1.0f}); }},
        {"positions as a flat list", [](MotionFile& f) { f.FlatPositions = true; },
         "[MotionData] Column 'body_pos_w' is list<double>; list<list<double>> expected",
         [](const auto& m) {
             // A column of the wrong type is dropped alone; the velocities come from their own
             // column and still load.
             ExpectNear(m.BodyPosition(5, 1), {0.0f, 0.0f, 0.0f});
             ExpectNear(m.BodyLinearVelocity(5, 1), {0.0f, 0.5f, 0.0f});
         }},
        {"short rotation lists", [](MotionFile& f) { f.QuatWidth = 3; },
         "[MotionData] Column 'body_quat_w' row 0 body 0 holds 3 values, 4 expected; 30 such lists read with zeros",
         [](const auto& m) { ExpectNear(m.BodyOrientation(2, 1), {0.0f, 0.8f, 0.0f, 0.6f}); }},
    };
    for (const Case& c : cases) {
        // Cleared for each row, because the count of 1 below must cover this load only.
        m_Log.Clear();
        MotionFile file;
        c.Bend(file);
        Robotics::MotionData motion;
        EXPECT_TRUE(motion.Load(file.Write("motion-bent"))) << c.Name;
        EXPECT_EQ(motion.Frames(), 10) << c.Name;
        c.Check(motion);
        const std::string log = m_Log.Text();
        if (c.Message.empty())
            EXPECT_EQ(log.find("error"), std::string::npos) << c.Name << "\n" << log;
        else
            EXPECT_EQ(m_Log.Count(c.Message), 1u) << c.Name << "\n" << log;
        EXPECT_NE(log.find("[MotionData] Load successful"), std::string::npos) << c.Name;
    }
}

TEST_F(MotionDataTest, CountsOverTheLimitOrNegativeEmptyTheMotion)
{
    MotionFile huge;
    huge.Frames = 100;
    // Raises only the stated body count, so the size check has to work from that number.
    huge.NumBodies = 1'000'000'000;
    Robotics::MotionData motion;
    const std::filesystem::path path = huge.Write("motion-huge");
    EXPECT_FALSE(motion.Load(path));
    // A body takes 13 floats (3 position, 4 rotation, 3 + 3 velocity) and a joint 2. That is 100 *
    // (1000000000 * 13 + 2 * 2) * 4 = 5200000001600 bytes, which no longer fits in 32 bits.
    EXPECT_EQ(m_Log.Count("[MotionData] Load failed: '" + path.string() +
                          "': 100 frames of 1000000000 bodies and 2 joints need 5200000001600 bytes, over the limit of "
                          "268435456"),
              1u)
        << m_Log.Text();
    MotionFile negative;
    negative.NumBodies = -3;
    const std::filesystem::path negativePath = negative.Write("motion-negative");
    EXPECT_FALSE(motion.Load(negativePath));
    EXPECT_EQ(m_Log.Count("[MotionData] Load failed: '" + negativePath.string() + "': column 'num_bodies' holds -3, 0 or more expected"),
              1u)
        << m_Log.Text();
    EXPECT_EQ(motion.Frames(), 0);
    EXPECT_EQ(motion.Bodies(), 0);
    // Parquet has PAR1 at both ends of the file. These bytes have it only at the start, so the
    // footer test is the one that refuses them.
    const std::vector<uint8_t> garbage = {'P', 'A', 'R', '1', 0, 0};
    EXPECT_FALSE(motion.LoadFromMemory(garbage, "garbage.parquet"));
    EXPECT_TRUE(m_Log.Contains("[MotionData] Load failed: 'garbage.parquet': not a Parquet file (no PAR1 footer)"));
}

TEST_F(MotionDataTest, TheCallsReadAnAgentsMotionAndGiveDefaultsOutsideIt)
{
    const uint64_t manager = Create(2);
    const std::filesystem::path path = MotionFile().Write("motion-calls");
    const Brenn::String text = m_Texts(path.string());
    // The result is -1 for a bad agent or manager, 0 when no motion was loaded, and otherwise the
    // frame count. With two agents, -1 and 5 are both out of range.
    EXPECT_EQ(CommandManager_SetupDataset(manager, -1, text), -1);
    EXPECT_EQ(CommandManager_SetupDataset(manager, 5, text), -1);
    EXPECT_FALSE(m_Log.Contains("[MotionData]")) << "nothing loaded for a bad agent";
    EXPECT_EQ(CommandManager_SetupDataset(manager + 8, 0, text), -1);
    EXPECT_TRUE(m_Log.Contains("RobotManager handle " + std::to_string(manager + 8) + " is not valid"));
    EXPECT_EQ(CommandManager_SetupDataset(manager, 0, Brenn::String{}), 0);
    EXPECT_TRUE(m_Log.Contains("CommandManager_SetupDataset: argument 'path' is null"));

    EXPECT_EQ(CommandManager_SetupDataset(manager, 0, text), 10);
    EXPECT_EQ(Position(manager, 3, 1), glm::vec3(1.0f, 0.53f, 0.0f));
    // Compared by member name, since glm's constructor takes w first while the loader keeps it
    // last.
    const glm::quat rotation = Rotation(manager, 3, 1);
    EXPECT_NEAR(rotation.y, 0.8f, 1e-6f);
    EXPECT_NEAR(rotation.w, 0.6f, 1e-6f);
    glm::vec3 velocity(9.0f);
    CommandManager_GetDatasetMotionAngVelW(manager, 0, 3, 2, &velocity);
    EXPECT_EQ(velocity, glm::vec3(0.0f, 0.0f, 0.5f));
    CommandManager_GetDatasetMotionLinVelW(manager, 0, 3, 2, &velocity);
    EXPECT_EQ(velocity, glm::vec3(0.0f, 0.5f, 0.0f));

    // Room for 10 is offered but the motion has 2 joints, so the smaller number is written and the
    // other nine floats keep their 7.
    std::vector<float> joints(11, 7.0f);
    CommandManager_GetDatasetMotionJointPos(manager, 0, 5, joints.data(), 10);
    EXPECT_NEAR(joints[0], 0.05f, 1e-6f);
    EXPECT_NEAR(joints[1], -0.1f, 1e-6f);
    EXPECT_EQ(std::vector<float>(joints.begin() + 2, joints.end()), std::vector<float>(9, 7.0f)) << "exactly 2 written";
    joints.assign(3, 7.0f);
    // Here the capacity is the smaller number: one value is written and the second joint is left
    // out.
    CommandManager_GetDatasetMotionJointVel(manager, 0, 5, joints.data(), 1);
    EXPECT_EQ(joints, (std::vector<float>{0.5f, 7.0f, 7.0f}));
    // No capacity, no buffer, or frame 10 of a ten-frame motion: the joint calls write nothing,
    // whereas the vector calls below write a default.
    CommandManager_GetDatasetMotionJointVel(manager, 0, 5, joints.data(), 0);
    CommandManager_GetDatasetMotionJointVel(manager, 0, 5, nullptr, 10);
    CommandManager_GetDatasetMotionJointVel(manager, 0, 10, joints.data(), 10);
    EXPECT_EQ(joints, (std::vector<float>{0.5f, 7.0f, 7.0f}));

    // Outside the motion, or an agent without one: the defaults.
    EXPECT_EQ(Position(manager, 10, 0), glm::vec3(0.0f));
    EXPECT_EQ(Position(manager, 0, -1), glm::vec3(0.0f));
    EXPECT_EQ(Rotation(manager, 0, 3), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Position(manager + 8, 0, 0), glm::vec3(0.0f));
    // Agent 1 exists but was never given a dataset; the motion set up for agent 0 does not show
    // through.
    glm::vec3 other(9.0f);
    CommandManager_GetDatasetMotionPosW(manager, 1, 0, 0, &other);
    EXPECT_EQ(other, glm::vec3(0.0f));

    // A second setup that fails still replaces the first motion.
    EXPECT_EQ(CommandManager_SetupDataset(manager, 0, m_Texts((path.parent_path() / "none.parquet").string())), 0);
    EXPECT_TRUE(m_Log.Contains("[MotionData] Load failed: '" + (path.parent_path() / "none.parquet").string() + "': cannot be opened"));
    // The same frame and body read 0.53 in y before the failed setup.
    EXPECT_EQ(Position(manager, 3, 1), glm::vec3(0.0f));
    EXPECT_EQ(Rotation(manager, 3, 1), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}
