/*
 * Checks what a MujocoSceneInstance answers about bodies, sites, geoms and contacts, and what
 * welding a body does to the model and its state. Each test writes a small model string to a
 * temporary file, makes an asset of it and builds an instance with no scene behind it. The tests
 * then reach through GetModel and GetData to set qpos or qvel by hand, and run mj_forward or
 * mj_step so that poses, velocities and contacts catch up. The expected numbers can be worked out
 * from the three models at the top.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <mujoco/mujoco.h>

#include "Physics/MujocoTestSupport.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// A free base with a hinged link and a site half a metre out, and a pendulum hinged to the world.
constexpr const char* Robot = R"(<mujoco><compiler angle="radian"/><worldbody>
  <body name="base" pos="0 0 1"><freejoint/><geom type="box" size="0.1 0.1 0.1"/><site name="edge" pos="0.5 0 0"/>
    <body name="link" pos="0.5 0 0"><joint name="hinge" type="hinge" axis="0 1 0"/>
      <geom name="rod" type="capsule" fromto="0 0 0 0.5 0 0" size="0.05"/></body></body>
  <body name="pendulum" pos="2 0 1"><joint name="swing" type="hinge" axis="0 1 0"/><geom type="sphere" size="0.1"/></body>
</worldbody></mujoco>)";

// A torso with one leg (knee and foot geoms) and a loose ball; qpos: torso 0-6, hip 7, ball 8-14.
constexpr const char* Legged = R"(<mujoco><compiler angle="radian"/><worldbody>
  <geom name="floor" type="plane" size="5 5 0.1"/>
  <body name="torso" pos="0 0 1"><freejoint/><geom name="torso" type="box" size="0.2 0.1 0.05"/>
    <body name="leg" pos="0 0 -0.05"><joint name="hip" type="hinge" axis="0 1 0"/>
      <geom name="knee" type="sphere" pos="0 0 -0.2" size="0.04"/>
      <geom name="foot" type="sphere" pos="0 0 -0.4" size="0.04"/></body></body>
  <body name="ball" pos="3 0 1"><freejoint/><geom name="ball" type="sphere" size="0.1"/></body>
</worldbody></mujoco>)";

// A 2 kg capsule lying on the floor (two contact points) and a fixed ball in the air.
constexpr const char* Resting = R"(<mujoco><compiler angle="radian"/><option cone="elliptic"/><worldbody>
  <geom name="floor" type="plane" size="5 5 0.1" condim="3"/>
  <body name="rod" pos="0 0 0.05"><freejoint/>
    <geom name="rod" type="capsule" fromto="-0.3 0 0 0.3 0 0" size="0.05" mass="2" condim="3"/></body>
  <body name="ball" pos="2 0 1"><geom name="ball" type="sphere" size="0.1"/></body>
</worldbody></mujoco>)";

class MujocoQueriesTest : public testing::Test {
protected:
    // Goes through a real file because the asset is created from a path. A build without a
    // simulation is reported by EXPECT, which does not stop the test, so the instance is returned
    // either way.
    Ref<MujocoSceneInstance> Build(const std::string& xml, const glm::vec3& rootOffset = glm::vec3(0.0f))
    {
        // The counter gives each model of a test its own file, so a second Build does not
        // overwrite the first one's XML.
        const std::filesystem::path path = m_Dir.Path() / fmt::format("scene{}.xml", m_Count++);
        WriteTextFile(path, xml);
        const AssetHandle asset = AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(path));
        Ref<MujocoSceneInstance> instance =
            Ref<MujocoSceneInstance>::Create(asset, nullptr, glm::translate(glm::mat4(1.0f), rootOffset));
        EXPECT_TRUE(instance->HasSimulation());
        return instance;
    }

    // Members are destroyed in reverse order: the runtime assets go first, the directory with the
    // scene files last.
    TempDirectory m_Dir;
    int m_Count = 0;
    ScopedRuntimeAssets m_Assets;
};

// Compares component by component with a tolerance, since MuJoCo computes in doubles and the
// results arrive here as floats.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(actual[k], expected[k], 1e-5f) << what << " [" << k << "]";
}

} // namespace

TEST_F(MujocoQueriesTest, NeutralValuesWithoutAModelOrForABadIndex)
{
    Ref<MujocoSceneInstance> empty = Ref<MujocoSceneInstance>::Create();
    Ref<MujocoSceneInstance> robot = Build(Robot);
    EXPECT_EQ(empty->GetBodyID("base"), -1);
    EXPECT_EQ(empty->GetGeomID("rod"), -1);
    EXPECT_EQ(empty->GetSiteID("edge"), -1);
    EXPECT_EQ(robot->GetBodyID("nope"), -1);
    // Ids count in model order with the world as body 0, so base is 1, link 2 and pendulum 3.
    // Among the geoms the base's box is 0 and the rod 1.
    EXPECT_EQ(robot->GetBodyID("link"), 2);
    EXPECT_EQ(robot->GetGeomID("rod"), 1);
    EXPECT_EQ(robot->GetSiteID("edge"), 0);

    const int32_t allowed[] = {0};
    struct Case {
        Ref<MujocoSceneInstance> Instance;
        int32_t Index;
    };
    // Index 0 would be valid in a loaded model, so the first case tests the absence of one. The
    // robot has bodies 0 to 3, three geoms and one site, which puts 4 just past the bodies and
    // outside the other two ranges as well.
    for (const Case& c : {Case{empty, 0}, Case{robot, -1}, Case{robot, 4}}) {
        SCOPED_TRACE(c.Index);
        MujocoSceneInstance& instance = *c.Instance;
        EXPECT_EQ(instance.GetBodyPosition(c.Index, true), glm::vec3(0.0f));
        EXPECT_EQ(instance.GetBodyOrientation(c.Index, false), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // In engine axes the neutral orientation is the axis change itself, not the identity: an
        // unrotated MuJoCo body still has to be turned to Y up.
        EXPECT_EQ(instance.GetBodyOrientation(c.Index, true), instance.MjToEngineRotation);
        EXPECT_EQ(instance.GetBodyVelocity(c.Index, false), glm::vec3(0.0f));
        EXPECT_EQ(instance.GetBodyAngularVelocity(c.Index, true), glm::vec3(0.0f));
        EXPECT_EQ(instance.GetSitePositionMj(c.Index), glm::vec3(0.0f));
        EXPECT_EQ(instance.GetSiteLinearVelocityMj(c.Index), glm::vec3(0.0f));
        EXPECT_FALSE(instance.IsGeomInContact(c.Index));
        EXPECT_EQ(instance.GetGeomContactForce(c.Index), 0.0f);
        EXPECT_EQ(instance.GetGeomWorldPose(c.Index).Position, glm::vec3(0.0f));
        EXPECT_EQ(instance.GetGeomWorldPose(c.Index).Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // The pose is a valid one, so the index alone must keep an entry out of Welds.
        instance.WeldBody(c.Index, glm::vec3(1.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), true);
        EXPECT_TRUE(instance.Welds.empty());
    }
    EXPECT_FALSE(empty->HasNonFootGroundContact(allowed, 1));
}

// The base spins at 2 rad/s about MuJoCo's Z while moving along X: the site and the link's origin, half a
// metre out, move at (1, 1, 0).
TEST_F(MujocoQueriesTest, PosesAndVelocitiesOfAFreeBaseAndItsLink)
{
    Ref<MujocoSceneInstance> robot = Build(Robot, {5.0f, 0.0f, 0.0f});
    mjModel* model = robot->GetModel();
    mjData* data = robot->GetData();
    // A free joint's six speeds are three linear ones in world axes, then three angular ones in
    // the body's axes. The base is not rotated yet, so the 2 is a spin about the world's Z too.
    const double velocity[6] = {1, 0, 0, 0, 0, 2};
    mju_copy(data->qvel, velocity, 6);
    // Writing qvel changes the state alone; mj_forward recomputes the body and site quantities
    // that the getters below are compared on.
    mj_forward(model, data);
    const int base = robot->GetBodyID("base"), link = robot->GetBodyID("link");

    ExpectNear(robot->GetBodyVelocity(base, false), {1, 0, 0}, "base");
    // The spin adds (0, 0, 2) x (0.5, 0, 0) = (0, 1, 0) to the base's (1, 0, 0).
    ExpectNear(robot->GetBodyVelocity(link, false), {1, 1, 0}, "link");
    // Engine axes map (x, y, z) to (x, z, -y), so (1, 1, 0) becomes (1, 0, -1).
    ExpectNear(robot->GetBodyVelocity(link, true), {1, 0, -1}, "link, engine axes");
    ExpectNear(robot->GetSiteLinearVelocityMj(robot->GetSiteID("edge")), {1, 1, 0}, "site");
    ExpectNear(robot->GetBodyAngularVelocity(link, false), {0, 0, 2}, "link spin");
    ExpectNear(robot->GetBodyAngularVelocity(link, true), {0, 2, 0}, "link spin, engine axes");

    // Engine axes turn MuJoCo's Z up into the engine's Y up; only the geom pose carries the root's offset.
    ExpectNear(robot->GetSitePositionMj(robot->GetSiteID("edge")), {0.5f, 0, 1}, "site");
    ExpectNear(robot->GetBodyPosition(link, false), {0.5f, 0, 1}, "link");
    ExpectNear(robot->GetBodyPosition(link, true), {0.5f, 1, 0}, "link, engine axes");
    const MujocoPose rod = robot->GetGeomWorldPose(robot->GetGeomID("rod"));
    // The rod's middle is 0.25 along the link, at MuJoCo (0.75, 0, 1). That is (0.75, 1, 0) in
    // engine axes, and the root adds 5 to X.
    ExpectNear(rod.Position, {5.75f, 1, 0}, "rod");

    const glm::quat turn = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
    // MuJoCo stores quaternions as w, x, y, z, so the parts are picked by name and do not depend
    // on glm's memory order.
    const double q[4] = {turn.w, turn.x, turn.y, turn.z};
    // The first three qpos values of a free joint are its position and the next four its rotation,
    // hence the offset of 3.
    mju_copy(data->qpos + 3, q, 4);
    mj_forward(model, data);
    const glm::quat mj = robot->GetBodyOrientation(base, false);
    const glm::quat engine = robot->GetBodyOrientation(base, true);
    const glm::quat expected = robot->MjToEngineRotation * turn;
    // A comparison by component is stricter than one of rotations: q and -q turn alike but would
    // not both pass.
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(mj[k], turn[k], 1e-6f);
        EXPECT_NEAR(engine[k], expected[k], 1e-6f);
    }
}

// Elliptic cones: the first row of each contact is its normal force, and at rest the rows carry the weight.
TEST_F(MujocoQueriesTest, ContactForceOfAGeomRestingOnTwoPoints)
{
    Ref<MujocoSceneInstance> resting = Build(Resting);
    mjModel* model = resting->GetModel();
    mjData* data = resting->GetData();
    // Two simulated seconds let the rod settle, so that the contact force has levelled out to the
    // weight.
    while (data->time < 2.0)
        mj_step(model, data);
    const int rod = resting->GetGeomID("rod"), ball = resting->GetGeomID("ball");
    // A capsule lying on a plane touches at both ends. The assertion stops the test before
    // contact[0] is read from an empty list.
    ASSERT_EQ(data->ncon, 2);
    EXPECT_EQ(data->contact[0].dim, 3);
    EXPECT_TRUE(resting->IsGeomInContact(rod));
    EXPECT_TRUE(resting->IsGeomInContact(resting->GetGeomID("floor")));
    EXPECT_FALSE(resting->IsGeomInContact(ball));
    // The weight is 2 * 9.81 = 19.62 N, with 2 % allowed for what is left of the settling. Each
    // contact bears about half, so the sum over both is needed to pass.
    EXPECT_NEAR(resting->GetGeomContactForce(rod), 2.0 * 9.81, 0.02 * 2.0 * 9.81);
    EXPECT_EQ(resting->GetGeomContactForce(ball), 0.0f);
}

TEST_F(MujocoQueriesTest, GroundContactOutsideTheFeet)
{
    Ref<MujocoSceneInstance> legged = Build(Legged);
    mjModel* model = legged->GetModel();
    mjData* data = legged->GetData();
    const int32_t feet[] = {legged->GetGeomID("foot")};
    struct Case {
        const char* Name;
        double TorsoHeight, Hip, BallX;
        const int32_t* Allowed;
        int32_t Count;
        bool Expected;
    };
    // Heights are chosen for a 5 mm overlap. With the leg straight the foot's underside is at
    // 0.485 - 0.05 - 0.4 - 0.04 = -0.005, and the knee's at 0.195. With the hip at a right angle
    // knee and foot both reach 0.085 - 0.05 - 0.04 = -0.005, so an allowed foot must not hide the
    // knee. The ball at X 0.25 reaches back to 0.15, inside the torso's half width of 0.2. A null
    // list counts as empty whatever its count says.
    const Case cases[] = {
        {"feet down", 0.485, 0.0, 3.0, feet, 1, false},
        {"feet down, none allowed", 0.485, 0.0, 3.0, feet, 0, true},
        {"feet down, no list", 0.485, 0.0, 3.0, nullptr, 3, true},
        {"knee down", 0.085, glm::half_pi<double>(), 3.0, feet, 1, true},
        {"two bodies touching in the air", 1.0, 0.0, 0.25, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts from the model's default pose, so that no case inherits the hip angle or ball
        // position of the one before.
        mju_copy(data->qpos, model->qpos0, model->nq);
        data->qpos[2] = c.TorsoHeight;
        data->qpos[7] = c.Hip;
        data->qpos[8] = c.BallX;
        mj_forward(model, data);
        // Without a contact the expected false would hold for the wrong reason.
        ASSERT_GT(data->ncon, 0);
        EXPECT_EQ(legged->HasNonFootGroundContact(c.Allowed, c.Count), c.Expected);
    }
}

TEST_F(MujocoQueriesTest, WeldsPlaceFreeAndWorldHingedBodies)
{
    Ref<MujocoSceneInstance> robot = Build(Robot);
    mjModel* model = robot->GetModel();
    mjData* data = robot->GetData();
    const int base = robot->GetBodyID("base"), pendulum = robot->GetBodyID("pendulum");
    // Gives each of the eight degrees of freedom a distinct nonzero speed, so it shows which ones
    // the weld clears: 0 to 5 belong to the base, 6 to the link's hinge.
    for (int i = 0; i < model->nv; i++)
        data->qvel[i] = 1.0 + i;

    const glm::quat turn = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
    robot->WeldBody(base, {1, 2, 3}, turn, true);
    const double expected[7] = {1, 2, 3, turn.w, turn.x, turn.y, turn.z};
    for (int k = 0; k < 7; k++)
        EXPECT_NEAR(data->qpos[k], expected[k], 1e-7) << k;
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(data->qvel[k], 0.0) << k;
    EXPECT_EQ(data->qvel[6], 7.0) << "the link's hinge keeps its speed";
    // The test does not call mj_forward itself, so the weld has to have done it.
    EXPECT_NEAR(data->xpos[3 * base + 2], 3.0, 1e-9) << "poses are computed afresh";
    // Asked with count first, because operator[] on a map would insert a missing entry.
    ASSERT_EQ(robot->Welds.count(base), 1u);
    EXPECT_EQ(robot->Welds[base].Position, glm::vec3(1, 2, 3));
    robot->UnweldBody(base);
    // The pendulum was not welded; releasing it must do no harm.
    robot->UnweldBody(pendulum);
    EXPECT_TRUE(robot->Welds.empty());

    // A hinged body below the world moves its frame in the model; a rotation of length 2 is made a unit one.
    robot->WeldBody(pendulum, {2, 1, 1}, glm::quat(2.0f, 0.0f, 0.0f, 0.0f), false);
    // body_pos holds three numbers per body and body_quat four, starting with w.
    EXPECT_EQ(model->body_pos[3 * pendulum + 1], 1.0);
    EXPECT_EQ(model->body_quat[4 * pendulum], 1.0);
    EXPECT_NEAR(data->xpos[3 * pendulum + 1], 1.0, 1e-9);
    EXPECT_TRUE(robot->Welds.empty());

    // Poses that would break the model leave everything as it was.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three refusals: a position that is not a number, a quaternion of length zero that cannot be
    // made a unit one, and the world body. The pendulum must keep the pose of the weld before, and
    // no entry may appear although the last argument is true.
    robot->WeldBody(pendulum, {nan, 0, 0}, glm::quat(1, 0, 0, 0), true);
    robot->WeldBody(pendulum, {0, 0, 0}, glm::quat(0, 0, 0, 0), true);
    robot->WeldBody(0, {0, 0, 5}, glm::quat(1, 0, 0, 0), true);
    EXPECT_EQ(model->body_pos[3 * pendulum], 2.0);
    EXPECT_EQ(model->body_quat[4 * pendulum], 1.0);
    EXPECT_EQ(model->body_pos[2], 0.0) << "the world body";
    EXPECT_TRUE(robot->Welds.empty());
}
