/*
 * Drives the script-facing MuJoCo calls natively, without a managed script, against small models
 * written as XML text. Make turns such a text into a file, an in-memory asset and a live instance
 * on a new entity, and the calls are then given that entity's ID. They look the entity up in the
 * scene context that SetUp hands to the script engine, so the context has to be in place before a
 * call is made. Results are compared with known model values or with the simulation's own arrays,
 * and many outputs are pre-filled with 9 or -1 to tell a written default from an untouched output.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <mujoco/mujoco.h>

#include "InternalCalls.g.h"
#include "Physics/MujocoTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::InternalCalls;
using namespace Tovin::Testing;

namespace {

// A free base at MuJoCo (0, 0, 1) with a hinged leg (knee and foot geoms) over a floor and an actuator
// "motor" on the hinge. qpos: base 0-6, hinge 7; qvel: base 0-5, hinge 6.
constexpr const char* Robot = R"(<mujoco><compiler angle="radian"/><worldbody>
  <geom name="floor" type="plane" size="5 5 0.1"/>
  <body name="base" pos="0 0 1"><freejoint/><geom name="torso" type="box" size="0.1 0.1 0.1"/>
    <site name="edge" pos="0.5 0 0"/>
    <body name="leg" pos="0 0 -0.1"><joint name="hinge" type="hinge" axis="0 1 0"/>
      <geom name="knee" type="sphere" pos="0 0 -0.2" size="0.04"/>
      <geom name="foot" type="sphere" pos="0 0 -0.4" size="0.04"/></body></body>
</worldbody>
<actuator><motor name="motor" joint="hinge"/></actuator></mujoco>)";

// A free ball whose keyframe 0 puts it elsewhere than its model pose.
constexpr const char* Keyed = R"(<mujoco><worldbody>
  <body name="ball" pos="1 2 3"><freejoint/><geom type="sphere" size="0.1"/></body></worldbody>
<keyframe><key qpos="0 0 2 1 0 0 0"/></keyframe></mujoco>)";

// The same ball with no keyframe, so its default pose can come only from qpos0, which MuJoCo fills
// from the body's pos: 1 2 3.
constexpr const char* WithoutKeys = R"(<mujoco><worldbody>
  <body name="ball" pos="1 2 3"><freejoint/><geom type="sphere" size="0.1"/></body></worldbody></mujoco>)";

class MujocoSceneCallsTest : public testing::Test {
protected:
    // Reports are limited per call name and that state outlives a test, so it is reset here;
    // otherwise a line reported by an earlier test could hold back one expected in this test.
    void SetUp() override
    {
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
    }
    // The engine is shared by the whole process and would otherwise go on using this fixture's
    // scene as its context after the test.
    void TearDown() override { ScriptEngine::GetMutable().SetSceneContext(nullptr); }

    // An entity whose MuJoCo scene component holds a live instance of the model.
    uint64_t Make(const char* xml)
    {
        // The counter gives each model its own file, so a test may call Make several times without
        // one model overwriting another.
        const std::filesystem::path path = m_Dir.Path() / fmt::format("scene{}.xml", m_Count++);
        WriteTextFile(path, xml);
        const AssetHandle asset = AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(path));
        // The component gets a reference to the same instance. A second Make replaces m_Instance,
        // and from then on Data and Model speak of the newer model, while the older one is still
        // reached through its entity ID.
        m_Instance = Ref<MujocoSceneInstance>::Create(asset, nullptr, glm::mat4(1.0f));
        EXPECT_TRUE(m_Instance->HasSimulation());
        Entity entity = m_Scene->CreateEntity("Robot");
        entity.AddComponent<MujocoSceneComponent>() = {asset, m_Instance};
        return entity.GetUUID();
    }
    static Brenn::String Text(const char* text) { return Brenn::String::New(text); }
    // Runs a lookup by name. The managed string is made for this one call and freed after it, so
    // the called function's result must not depend on the string afterwards; an int32_t does not.
    int32_t Call(int32_t (*call)(uint64_t, Brenn::String), uint64_t id, const char* name)
    {
        Brenn::String text = Text(name);
        const int32_t result = call(id, text);
        text.Free();
        return result;
    }
    // Points straight into the running simulation: a write to qpos or ctrl here is what the calls
    // read next, but quantities derived from them stay stale until they are recomputed.
    mjData* Data() const { return m_Instance->GetData(); }
    const mjModel* Model() const { return m_Instance->GetModel(); }

    Ref<Scene> m_Scene = Ref<Scene>::Create("Robots");
    TempDirectory m_Dir;
    int m_Count = 0;
    ScopedRuntimeAssets m_Assets;
    Ref<MujocoSceneInstance> m_Instance;
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(actual[k], expected[k], 1e-5f) << what << " [" << k << "]";
}

TEST_F(MujocoSceneCallsTest, NamesAddressesAndIndicesOutOfRange)
{
    const uint64_t id = Make(Robot);
    // MuJoCo numbers each kind of object by itself, in model order. Body 0 is the world, so base
    // is 1; the free joint is 0 and the hinge 1; floor, torso, knee and foot are geoms 0 to 3.
    EXPECT_EQ(Call(MujocoSceneComponent_GetBodyID, id, "base"), 1);
    EXPECT_EQ(Call(MujocoSceneComponent_GetJointID, id, "hinge"), 1);
    EXPECT_EQ(Call(MujocoSceneComponent_GetGeomID, id, "foot"), 3);
    EXPECT_EQ(Call(MujocoSceneComponent_GetSiteID, id, "edge"), 0);
    EXPECT_EQ(Call(MujocoSceneComponent_GetJointID, id, "nope"), -1);
    EXPECT_EQ(MujocoSceneComponent_GetFreeJointID(id), 0);
    // A free joint takes seven qpos numbers (position and quaternion) but six qvel numbers, so the
    // hinge's two addresses differ: 7 and 6.
    EXPECT_EQ(MujocoSceneComponent_GetJointQposAdr(id, 1), 7);
    EXPECT_EQ(MujocoSceneComponent_GetJointQvelAdr(id, 1), 6);
    // The model has two joints, 0 and 1, so 2 is the first ID past the end.
    EXPECT_EQ(MujocoSceneComponent_GetJointQposAdr(id, 2), -1);
    // The index here is a place in qpos and not a joint ID: 2 is the base's height, 1, although
    // there is no joint 2.
    EXPECT_FLOAT_EQ(MujocoSceneComponent_GetJointPosition(id, 2), 1.0f);
    EXPECT_EQ(MujocoSceneComponent_GetJointPosition(id, uint32_t(Model()->nq)), 0.0f);
    EXPECT_EQ(MujocoSceneComponent_GetJointVelocity(id, uint32_t(Model()->nv)), 0.0f);

    glm::vec3 position{9.0f};
    MujocoSceneComponent_GetPosition(id, 1, &position, 1);
    // MuJoCo has Z up and the engine Y up, so the height of 1 moves from the third component to
    // the second. The last argument picks the frame: 1 for the engine's, 0 for MuJoCo's.
    ExpectNear(position, {0.0f, 1.0f, 0.0f}, "engine frame");
    MujocoSceneComponent_GetPosition(id, 1, &position, 0);
    ExpectNear(position, {0.0f, 0.0f, 1.0f}, "MuJoCo frame");
    // nbody is 3 while valid IDs are 0 to 2, so it tests the upper edge. The same three numbers
    // are also out of range for sites, of which the model has one.
    for (int32_t body : {-1, Model()->nbody, std::numeric_limits<int32_t>::min()}) {
        // Refilled in each round, so that the zero must come from this call and not from the round
        // before.
        position = glm::vec3(9.0f);
        MujocoSceneComponent_GetPosition(id, body, &position, 0);
        EXPECT_EQ(position, glm::vec3(0.0f)) << body;
        glm::vec3 site{9.0f};
        MujocoSceneComponent_GetSitePositionMj(id, body, &site);
        EXPECT_EQ(site, glm::vec3(0.0f)) << body;
    }
    glm::quat axes{};
    // The rotation is a quarter turn about X, which takes the engine's Y axis to MuJoCo's Z: x and
    // w are both sin 45° = cos 45° = 0.7071.
    MujocoSceneComponent_GetAxisTvToMj(id, &axes);
    EXPECT_NEAR(axes.x, 0.70710677f, 1e-6f);
    EXPECT_NEAR(axes.w, 0.70710677f, 1e-6f);
}

TEST_F(MujocoSceneCallsTest, TheVelocityIsThatOfTheBodysOrigin)
{
    const uint64_t id = Make(Robot);
    // A free joint's linear velocity is its body origin's, whatever the spin about the subtree's centre.
    const double qvel[6] = {1.0, 0.0, 0.0, 0.0, 0.0, 2.0};
    // Copies the base's six speeds and leaves the hinge's, qvel[6], alone. The first three are
    // linear, the last three the spin, here 2 about the vertical axis.
    mju_copy(Data()->qvel, qvel, 6);
    Data()->qpos[7] = 0.7; // the leg out of line, so the centre of mass is off the origin
    // Body poses and velocities are derived from qpos and qvel, so without this pass the calls
    // would still see the old state.
    mj_forward(const_cast<mjModel*>(Model()), Data());
    glm::vec3 velocity{9.0f}, spin{9.0f};
    MujocoSceneComponent_GetVelocity(id, 1, &velocity, 0);
    MujocoSceneComponent_GetAngularVelocity(id, 1, &spin, 0);
    // MuJoCo's cvel is taken about the subtree's centre of mass. With that centre off by d along
    // X, the spin of 2 would add 2d along Y; the expected zero there shows that the result belongs
    // to the origin.
    ExpectNear(velocity, {1.0f, 0.0f, 0.0f}, "linear");
    ExpectNear(spin, {0.0f, 0.0f, 2.0f}, "angular");
    MujocoSceneComponent_GetAngularVelocity(id, 1, &spin, 1);
    ExpectNear(spin, {0.0f, 2.0f, 0.0f}, "angular, engine frame");
}

TEST_F(MujocoSceneCallsTest, DefaultFreeJointPoseComesFromTheFirstKeyframeElseQpos0)
{
    const uint64_t keyed = Make(Keyed);
    const uint64_t plain = Make(WithoutKeys);
    glm::vec3 position{9.0f};
    // The ball's pos is 1 2 3, but the first three numbers of the key are 0 0 2, and the keyframe
    // wins. Both entities answer for themselves, although m_Instance now holds the plain model.
    MujocoSceneComponent_GetDefaultFreeJointPosition(keyed, 0, &position);
    ExpectNear(position, {0.0f, 0.0f, 2.0f}, "keyframe 0");
    MujocoSceneComponent_GetDefaultFreeJointPosition(plain, 0, &position);
    ExpectNear(position, {1.0f, 2.0f, 3.0f}, "qpos0");
    // Joint 1 of the robot is the hinge. The position still holds 1 2 3 from the call before, so
    // the zero shows that the call writes a default for a joint of the wrong type.
    MujocoSceneComponent_GetDefaultFreeJointPosition(Make(Robot), 1, &position);
    EXPECT_EQ(position, glm::vec3(0.0f)) << "a hinge is no free joint";
    // The constructor takes w first, so this starts far from the identity that is expected below.
    glm::quat rotation{0.0f, 5.0f, 5.0f, 5.0f};
    MujocoSceneComponent_GetDefaultFreeJointQuaternion(plain, 0, &rotation);
    EXPECT_EQ(rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(MujocoSceneCallsTest, JointArraysReadOnlyWhatTheCountCovers)
{
    const uint64_t id = Make(Robot);
    Data()->qpos[7] = 0.25;
    // nq is 8, so 2 and 7 are valid and 99 is not. The invalid index gives 0 in its own slot and
    // does not stop the others.
    uint32_t indices[] = {2, 7, 99};
    float values[] = {-1.0f, -1.0f, -1.0f, -1.0f};
    MujocoSceneComponent_GetJointPositions(id, indices, 3, values);
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    EXPECT_FLOAT_EQ(values[1], 0.25f);
    EXPECT_EQ(values[2], 0.0f) << "an index past nq";
    EXPECT_EQ(values[3], -1.0f) << "past the count";

    LogCapture log;
    float untouched[] = {-1.0f};
    // A refused call writes nothing, not even a default. The two bad calls have different names,
    // so the limit on reports cannot hide the second one.
    MujocoSceneComponent_GetJointVelocities(id, indices, -1, untouched);
    MujocoSceneComponent_GetJointPositions(id, indices, 1, nullptr);
    EXPECT_EQ(untouched[0], -1.0f);
    EXPECT_TRUE(log.Contains("MujocoSceneComponent_GetJointVelocities: argument 'count' is negative (-1)")) << log.Text();
    EXPECT_TRUE(log.Contains("MujocoSceneComponent_GetJointPositions: argument 'values' is null")) << log.Text();
}

TEST_F(MujocoSceneCallsTest, ActuatorsByNameAndIDThroughTheSceneAsset)
{
    const uint64_t id = Make(Robot);
    EXPECT_EQ(Call(MujocoSceneComponent_GetActuator, id, "motor"), 0);
    EXPECT_EQ(Call(MujocoSceneComponent_GetActuator, id, "nope"), -1);
    MujocoSceneComponent_Actuator_SetValue(id, 0, 0.5);
    // The value lands in the simulation's ctrl array at once; no step is needed before it can be
    // read back.
    EXPECT_DOUBLE_EQ(Data()->ctrl[0], 0.5);
    EXPECT_DOUBLE_EQ(MujocoSceneComponent_Actuator_GetValue(id, 0), 0.5);
    // There is one actuator, so 5 is outside the list: setting it does nothing and reading it
    // gives 0.
    MujocoSceneComponent_Actuator_SetValue(id, 5, 2.0);
    EXPECT_EQ(MujocoSceneComponent_Actuator_GetValue(id, 5), 0.0) << "an ID outside the list";

    LogCapture log;
    MujocoSceneComponent_Actuator_SetValue(id, 0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(Data()->ctrl[0], 0.5);
    EXPECT_TRUE(log.Contains("MujocoSceneComponent_Actuator_SetValue: argument 'value' is not finite")) << log.Text();

    // Clears the asset handle while the instance stays alive. The actuators are found through the
    // asset, so the ID and the name that worked above now give the defaults 0 and -1.
    m_Scene->TryGetEntityWithUUID(id).GetComponent<MujocoSceneComponent>().MujocoScene = 0;
    EXPECT_EQ(MujocoSceneComponent_Actuator_GetValue(id, 0), 0.0);
    EXPECT_EQ(MujocoSceneComponent_Actuator_UsesIK(id, 0), 0);
    EXPECT_EQ(Call(MujocoSceneComponent_GetActuator, id, "motor"), -1);
    EXPECT_TRUE(log.Contains("[ScriptEngine] Could not find Mujoco Actuator with ID=0")) << log.Text();
}

TEST_F(MujocoSceneCallsTest, AWeldedFreeBodyStopsAndOnlyAPersistentWeldIsKept)
{
    const uint64_t id = Make(Robot);
    Data()->qvel[0] = 3.0;
    glm::vec3 position{1.0f, 2.0f, 0.5f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // With a last argument of 0 the body is placed once and no weld is kept. The position is in
    // MuJoCo's frame: 0.5 arrives unchanged as qpos[2], where a conversion from the engine's frame
    // would have put 2.
    MujocoSceneComponent_WeldBody(id, 1, &position, &rotation, 0);
    EXPECT_DOUBLE_EQ(Data()->qpos[0], 1.0);
    EXPECT_DOUBLE_EQ(Data()->qpos[2], 0.5);
    EXPECT_EQ(Data()->qvel[0], 0.0);
    EXPECT_TRUE(m_Instance->Welds.empty());
    // With 1 the weld is also stored in Welds under its body ID, until UnweldBody removes it.
    MujocoSceneComponent_WeldBody(id, 1, &position, &rotation, 1);
    EXPECT_TRUE(m_Instance->Welds.contains(1));
    MujocoSceneComponent_UnweldBody(id, 1);
    EXPECT_TRUE(m_Instance->Welds.empty());

    glm::vec3 bad{std::numeric_limits<float>::infinity(), 0.0f, 0.0f};
    // Neither bad call may get as far as storing a weld: the infinite position leaves qpos as it
    // was, body 99 does not exist, and the empty Welds at the end covers both.
    MujocoSceneComponent_WeldBody(id, 1, &bad, &rotation, 1);
    EXPECT_DOUBLE_EQ(Data()->qpos[0], 1.0);
    MujocoSceneComponent_WeldBody(id, 99, &position, &rotation, 1);
    EXPECT_TRUE(m_Instance->Welds.empty());
}

TEST_F(MujocoSceneCallsTest, GroundContactsOfFeetAndOfAKnee)
{
    const uint64_t id = Make(Robot);
    int32_t feet[] = {3};
    glm::quat upright{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 standing{0.0f, 0.0f, 0.535f}; // the foot just touches the floor
    // The foot's centre is at 0.535 - 0.1 - 0.4 = 0.035, less than its radius of 0.04, so it
    // touches. The knee's is at 0.235 and stays clear. No mj_forward follows, so the contacts have
    // to be current once the weld call returns.
    MujocoSceneComponent_WeldBody(id, 1, &standing, &upright, 0);
    EXPECT_EQ(MujocoSceneComponent_IsGeomInContact(id, 3), 1);
    EXPECT_EQ(MujocoSceneComponent_HasNonFootGroundContact(id, feet, 1), 0);
    EXPECT_EQ(MujocoSceneComponent_HasNonFootGroundContact(id, feet, 0), 1) << "no foot listed";
    glm::vec3 kneeling{0.0f, 0.0f, 0.33f};
    // Now the knee's centre is at 0.33 - 0.1 - 0.2 = 0.03, below its radius of 0.04. The foot is
    // under the floor plane, but it is listed and does not count.
    MujocoSceneComponent_WeldBody(id, 1, &kneeling, &upright, 0);
    EXPECT_EQ(MujocoSceneComponent_IsGeomInContact(id, 2), 1);
    EXPECT_EQ(MujocoSceneComponent_HasNonFootGroundContact(id, feet, 1), 1);
    EXPECT_EQ(MujocoSceneComponent_HasNonFootGroundContact(id, nullptr, 1), 0) << "refused";
}

TEST_F(MujocoSceneCallsTest, WithoutAnInstanceTheRowsGiveTheirDefaults)
{
    Entity entity = m_Scene->CreateEntity("Empty");
    entity.AddComponent<MujocoSceneComponent>();
    const uint64_t id = entity.GetUUID();
    LogCapture log;
    glm::vec3 position{9.0f}, site{9.0f};
    // The two getters differ without an instance: this one leaves its output as it was, while the
    // site getter writes zero.
    MujocoSceneComponent_GetPosition(id, 0, &position, 1);
    MujocoSceneComponent_GetSitePositionMj(id, 0, &site);
    EXPECT_EQ(position, glm::vec3(9.0f)) << "not written";
    EXPECT_EQ(site, glm::vec3(0.0f));
    EXPECT_EQ(Call(MujocoSceneComponent_GetBodyID, id, "base"), -1);
    EXPECT_EQ(MujocoSceneComponent_IsControlledManually(id), 0);
    MujocoSceneComponent_SetControlledManually(id, 1);
    EXPECT_EQ(log.Text(), "");

    const uint64_t robot = Make(Robot);
    // The same setter that had no effect on the entity without an instance now reaches the
    // instance's flag.
    MujocoSceneComponent_SetControlledManually(robot, 1);
    EXPECT_TRUE(m_Instance->ControlledManually);
    EXPECT_EQ(MujocoSceneComponent_IsControlledManually(robot), 1);

    // A missing component, unlike a missing instance, is a caller's mistake that gets reported
    // with the entity's ID and name.
    const uint64_t bare = m_Scene->CreateEntity("Bare").GetUUID();
    EXPECT_EQ(MujocoSceneComponent_GetFreeJointID(bare), -1);
    EXPECT_TRUE(log.Contains("MujocoSceneComponent_GetFreeJointID: entity " + std::to_string(bare) +
                             " (\"Bare\") has no MujocoSceneComponent")) << log.Text();
}

} // namespace
