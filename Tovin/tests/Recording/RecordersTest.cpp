/*
 * Checks which columns the recorders derive from a scene and which values they put into a row.
 * Probe exposes the two protected steps: Columns fills the names and entity count in its State,
 * then Step records one batch and returns it. MuJoCo models from files or inline XML serve the
 * robot and full recorders, drone components serve the drone recorder. The last test covers the
 * control mapping on its own.
 */
#include <gtest/gtest.h>

#include <mujoco/mujoco.h>

#include "Recording/RecordingTestSupport.h"
#include "Tovin/Recording/Recorders/DroneRecorder.h"
#include "Tovin/Recording/Recorders/MujocoFullRecorder.h"
#include "Tovin/Recording/Recorders/RobotRecorder.h"

using namespace Tovin;
using namespace Tovin::Data;
using namespace Tovin::Testing;

namespace {

// A recorder whose columns and one step are read directly.
template <typename Recorder>
class Probe : public Recorder {
public:
    // The scene is kept as a raw pointer by the base, so it must outlive the probe.
    explicit Probe(Scene* scene) : Recorder(scene) {}
    DataState State;
    // Call this before Step. The recorder is given the address of the State member, so a copied
    // probe would still write to the original until it is called again. The this-> prefix is
    // needed because the base class depends on the template parameter.
    void Columns()
    {
        this->m_ObserverState = &State;
        this->BuildColumns();
    }
    // Starts a fresh batch on each call, so the returned copy holds the rows of this step alone.
    TimeSliceBuffer Step()
    {
        this->m_ObserverState = &State;
        this->m_CurrentBatch = std::make_shared<TimeSliceBuffer>();
        this->RecordStep({});
        return *this->m_CurrentBatch;
    }
};

// Two hinges in a chain. The motor drives the shoulder, and the other joint has no actuator. The
// name is pasted into an XML attribute as it is, so it must not contain quotes or markup.
std::string TwoJointXml(const std::string& undrivenName)
{
    return R"(<mujoco><worldbody><body pos="0 0 1"><joint name="shoulder" type="hinge" axis="0 1 0"/>
        <geom type="sphere" size="0.05" mass="1"/><body pos="0.3 0 0"><joint name=")" + undrivenName +
           R"(" type="hinge" axis="0 1 0"/><geom type="sphere" size="0.05" mass="1"/></body></body></worldbody>
        <actuator><motor name="shoulder_motor" joint="shoulder"/></actuator></mujoco>)";
}

class RecordersTest : public RecordingTest {
protected:
    RecordingScene m_Rec;
};

} // namespace

// A position actuator's control is recorded as the joint position it asks for, through float32.
TEST_F(RecordersTest, ARobotRowHoldsDrivenJointsAndMappedControls)
{
    Entity root = m_Rec.AddRoot(RecordingData("Elbow.xml"));
    Probe<RobotRecorder> recorder(m_Rec.Scene.Raw());
    recorder.Columns();
    // Columns are labelled with the actuator name, while RawNames keeps the name of the joint.
    EXPECT_EQ(recorder.State.ActionNames, std::vector<std::string>{"elbow_act"});
    EXPECT_EQ(recorder.State.ObservationNames, std::vector<std::string>{"elbow_act"});
    EXPECT_EQ(recorder.State.RawNames, std::vector<std::string>{"elbow"});
    EXPECT_EQ(recorder.State.EntityCount, 1u);

    mjData* data = RecordingScene::Instance(root).GetData();
    // 0.5 scales to 0.75, and 2 and -7 are clamped to the ends of the range, 1.5 and -1.5. These
    // numbers are exact in float32, so comparing for equality works.
    for (const auto [control, expected] : {std::pair{0.5, 0.75}, {2.0, 1.5}, {-7.0, -1.5}}) {
        data->ctrl[0] = control;
        data->qpos[0] = 0.25;
        recorder.State.FrameIndex = 3;
        // Nanoseconds: 60 million of them are the 0.06 s expected as the timestamp.
        recorder.State.DataTime = 60'000'000;
        const TimeSliceBuffer row = recorder.Step();
        // The unsigned 64-bit identifier is stored as a signed one, so a large identifier shows up
        // as a negative number.
        ASSERT_EQ(row.EntityIDs, std::vector<int64_t>{int64_t(uint64_t(root.GetUUID()))});
        EXPECT_EQ(row.Actions, std::vector<double>{expected});
        EXPECT_EQ(row.Observations, std::vector<double>{0.25});
        EXPECT_EQ(row.ActionOffsets, (std::vector<int32_t>{0, 1}));
        EXPECT_EQ(row.FrameIndices, std::vector<int64_t>{3});
        EXPECT_DOUBLE_EQ(row.Timestamps.at(0), 0.06);
    }
}

TEST_F(RecordersTest, DrivenFreeJointsRecordSevenValuesAndUndrivenOnesNone)
{
    m_Rec.AddRoot(RecordingData("TwoActuators.xml"));
    m_Rec.AddRoot(RecordingData("FloatingArm.xml"), "Floating");
    Probe<RobotRecorder> recorder(m_Rec.Scene.Raw());
    recorder.Columns();
    const std::vector<std::string> expected = {
        // the floating arm (the view visits the newest root first): its free base is not driven
        "m1", "m2", "m3", "m4", "m5", "m6",
        // a driven free joint, then a hinge driven by two actuators, labelled by the lower one
        "free_push_x", "free_push_y", "free_push_z", "free_push_qw", "free_push_qx", "free_push_qy", "free_push_qz",
        "first"};
    EXPECT_EQ(recorder.State.ObservationNames, expected);
    EXPECT_EQ(recorder.State.RawNames.at(6), "driven_free_x");
    EXPECT_EQ(recorder.State.RawNames.back(), "hinge");
    EXPECT_EQ(recorder.State.EntityCount, 2u);
    const TimeSliceBuffer rows = recorder.Step();
    // The arm has 6 joint values, the second root 7 for its free joint and 1 for the hinge, so its
    // row ends at 14.
    EXPECT_EQ(rows.ObservationOffsets, (std::vector<int32_t>{0, 6, 14}));
    // Actions count actuators, not joint values: 6 for the arm, then one on the free joint and two
    // on the hinge, ending at 9.
    EXPECT_EQ(rows.ActionOffsets, (std::vector<int32_t>{0, 6, 9}));
}

TEST_F(RecordersTest, IdenticalRootsGetNumberedLabels)
{
    for (int i = 0; i < 3; ++i)
        m_Rec.AddRoot(RecordingData("Elbow.xml"));
    Probe<RobotRecorder> recorder(m_Rec.Scene.Raw());
    recorder.Columns();
    // Repeated observation labels get the suffixes _L1 and _L2, counted from the second root on.
    // Action names stay the same for all three.
    EXPECT_EQ(recorder.State.ObservationNames, (std::vector<std::string>{"elbow_act", "elbow_act_L1", "elbow_act_L2"}));
    EXPECT_EQ(recorder.State.ActionNames, (std::vector<std::string>(3, "elbow_act")));
}

// The full recorder adds the undriven joints; one the scene made from an entity takes the entity's name.
TEST_F(RecordersTest, TheFullRecorderLabelsUndrivenJoints)
{
    m_Rec.AddRoot(RecordingData("FloatingArm.xml"));
    Probe<MujocoFullRecorder> full(m_Rec.Scene.Raw());
    full.Columns();
    // Seven values for the undriven free base and six for the driven joints.
    ASSERT_EQ(full.State.ObservationNames.size(), 13u);
    EXPECT_EQ(full.State.ObservationNames.front(), "base_free_x");
    EXPECT_EQ(full.State.ObservationNames.at(7), "m1");
    EXPECT_EQ(full.Step().Observations.size(), 13u);

    Entity wrist = m_Rec.Scene->CreateEntity("Wrist");
    struct Case {
        std::string Joint;
        std::string Label;
    };
    // Only a number that belongs to an entity in the scene is replaced by the entity's name. An
    // unknown number, a missing one and one too large for 64 bits all leave the joint name as the
    // label.
    const std::vector<Case> cases = {
        {fmt::format("mirel_joint_{}", uint64_t(wrist.GetUUID())), "Wrist"},
        {"mirel_joint_12345", "mirel_joint_12345"},
        {"mirel_joint_", "mirel_joint_"},
        {"mirel_joint_99999999999999999999999", "mirel_joint_99999999999999999999999"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Joint);
        RecordingScene rec;
        rec.Scene = m_Rec.Scene; // the same scene, so the entity resolves
        Entity root = rec.AddRootText(TwoJointXml(test.Joint));
        Probe<MujocoFullRecorder> recorder(rec.Scene.Raw());
        recorder.Columns();
        // The floating arm is still in the scene, so there are more than two columns. The newest
        // root is visited first, which puts the two joints under test at the front.
        ASSERT_GE(recorder.State.ObservationNames.size(), 2u);
        EXPECT_EQ(recorder.State.ObservationNames.front(), "shoulder_motor");
        EXPECT_EQ(recorder.State.ObservationNames.at(1), test.Label);
        EXPECT_EQ(recorder.State.RawNames.at(1), test.Joint);
        // Without this, roots of earlier cases would stay in the shared scene and their equal
        // labels could clash with the next case.
        m_Rec.Scene->DestroyEntityByUUID(root.GetUUID(), false, true);
    }
}

TEST_F(RecordersTest, DronesRecordThirtyTelemetryValuesAndNoAction)
{
    Probe<DroneRecorder> empty(m_Rec.Scene.Raw());
    empty.Columns();
    // With no drone in the scene the entity count is still 1, though a step records no row.
    EXPECT_EQ(empty.State.EntityCount, 1u);
    EXPECT_TRUE(empty.Step().EntityIDs.empty());

    Entity a = m_Rec.Scene->CreateEntity("A");
    Entity b = m_Rec.Scene->CreateEntity("B");
    a.AddComponent<MultirotorDroneControllerComponent>().TimeUS = 1500;
    b.AddComponent<MultirotorDroneControllerComponent>().MagZ = 0.5f;
    Probe<DroneRecorder> recorder(m_Rec.Scene.Raw());
    recorder.Columns();
    ASSERT_EQ(recorder.State.ObservationNames.size(), 60u);
    EXPECT_EQ(recorder.State.EntityCount, 2u);
    const std::vector<std::string>& names = recorder.State.ObservationNames;
    // The order in which the two drones are visited is not assumed; the first label tells which
    // one came first.
    const std::string first = names.front().substr(0, 1);
    const std::string second = first == "A" ? "B" : "A";
    EXPECT_EQ(names.at(0), first + "_PN");
    EXPECT_EQ(names.at(29), first + "_MagZ");
    EXPECT_EQ(names.at(30), second + "_PN");
    EXPECT_EQ(names.at(59), second + "_MagZ");
    EXPECT_EQ(recorder.State.RawNames.at(0), fmt::format("{}_PN", uint64_t((first == "A" ? a : b).GetUUID())));
    EXPECT_TRUE(recorder.State.ActionNames.empty());

    const TimeSliceBuffer rows = recorder.Step();
    ASSERT_EQ(rows.EntityIDs.size(), 2u);
    EXPECT_EQ(rows.ObservationOffsets, (std::vector<int32_t>{0, 30, 60}));
    // Drones have no actions, so the action offsets stay at 0 for both rows.
    EXPECT_EQ(rows.ActionOffsets, (std::vector<int32_t>{0, 0, 0}));
    // Finds A's row by identifier. If A is in row 1, its TimeUS sits at 30 + 24 = 54, and B's MagZ
    // at 29.
    const size_t rowOfA = rows.EntityIDs[0] == int64_t(uint64_t(a.GetUUID())) ? 0 : 1;
    EXPECT_EQ(rows.Observations.at(rowOfA * 30 + 24), 1500.0) << "TimeUS is the 25th value";
    EXPECT_EQ(rows.Observations.at((1 - rowOfA) * 30 + 29), 0.5);
}

TEST(DataOrchestratorTest, MapControlClampsAndScales)
{
    // The input range -1 to 1 is stretched to -1.5 to 1.5, so 0.5 becomes 0.75. Inputs beyond the
    // range are clamped first, and a default map passes the control through unchanged.
    const ActionRangeMap map{true, -1.0f, 1.0f, -1.5f, 1.5f};
    EXPECT_FLOAT_EQ(DataOrchestrator::MapControl(0.5f, map), 0.75f);
    EXPECT_FLOAT_EQ(DataOrchestrator::MapControl(2.0f, map), 1.5f);
    EXPECT_FLOAT_EQ(DataOrchestrator::MapControl(-2.0f, map), -1.5f);
    EXPECT_FLOAT_EQ(DataOrchestrator::MapControl(0.3f, ActionRangeMap{}), 0.3f);
}
