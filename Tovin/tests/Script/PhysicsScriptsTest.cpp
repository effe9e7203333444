/*
 * Tests the physics wrappers from the managed side: the script class Game.PhysicsProbe makes the
 * calls and returns what it saw as text, which is compared word for word or parsed. Probe carries
 * the arguments over as pointers with type codes. SetUp starts the script runtime and a playing
 * scene with 3D and 2D bodies, so managed collider objects can be checked here as well. Since the
 * results are text, a change in the probe's formatting breaks these tests just as a change in the
 * physics does.
 */
#include <cstddef>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "Brenn/Type.h"
#include "Brenn/TypeCode.h"
#include "Physics/PhysicsTestSupport.h"
#include "ScriptRuntimeSupport.h"
#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Script/InternalCallTypes.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Brenn::TypeCode;

namespace {

// Arguments of a probe call, each with its type code.
struct Argument {
    // The constructors are implicit, so a braced list can mix IDs, integers and floats, and the
    // C++ type picks the code. A double fits none of them better than another and does not
    // compile, hence the f on the literals.
    Argument(uint64_t value) : U64(value), Code(TypeCode::UInt64) {}
    Argument(int32_t value) : I32(value), Code(TypeCode::Int32) {}
    Argument(float value) : F32(value), Code(TypeCode::Single) {}
    // The members share one address, so a pointer to U64 serves for whichever of them was set.
    union {
        uint64_t U64;
        int32_t I32;
        float F32;
    };
    TypeCode Code;
};

// The test scripts' PhysicsProbe on the real runtime, over a playing Bullet scene that is the script
// engine's context: ground, a dynamic box D, a static capsule C (radius 0.5, cylinder half height 1), a
// character K, a 2D body Q and a MuJoCo scene entity without an instance.
class PhysicsScriptsTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        StartRuntime();
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        m_Ground = MakeGround();
        m_D = MakeBox("D", {0.0f, 3.0f, 0.0f}, glm::vec3(0.5f), 1);
        m_C = Make("C", {-3.0f, 2.0f, 0.0f});
        // HalfHeight covers half of the cylinder without the caps; the managed shape gives the
        // full cylinder height instead, as the cast test shows.
        m_C.AddComponent<CapsuleColliderComponent>() = {.Radius = 0.5f, .HalfHeight = 1.0f};
        m_C.AddComponent<RigidBodyComponent>();
        m_K = Make("K", {3.0f, 1.5f, 0.0f});
        m_K.AddComponent<CapsuleColliderComponent>();
        m_K.AddComponent<CharacterControllerComponent>();
        m_Q = Make("Q", {10.0f, 0.0f, 0.0f});
        m_Q.AddComponent<RigidBody2DComponent>();
        m_Q.AddComponent<BoxCollider2DComponent>().Size = {0.5f, 0.5f};
        m_Robot = Make("Robot", {});
        m_Robot.AddComponent<MujocoSceneComponent>();
        // The entities are complete before the 3D and the 2D physics start, and one tick runs
        // before a test makes its first call.
        Start();
        SceneTestAccess::SetPlaying(*m_Scene, true);
        m_Scene->OnPhysics2DStart();
        Tick(1);
    }
    void TearDown() override
    {
        // The 2D physics stops first, then the playing flag and the context are cleared, and the
        // base fixture ends last because it has the scene.
        m_Scene->OnPhysics2DStop();
        SceneTestAccess::SetPlaying(*m_Scene, false);
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        PhysicsTest::TearDown();
    }

    // Takes any number of arguments; pointers and codes are filled together so that their indices
    // match.
    static std::string Probe(const char* method, std::initializer_list<Argument> arguments = {})
    {
        std::vector<const void*> pointers;
        std::vector<int32_t> codes;
        for (const Argument& argument : arguments) {
            // Points into the caller's braced list, which lives until the call to Probe is over,
            // long enough for the invocation.
            pointers.push_back(&argument.U64);
            codes.push_back(int32_t(argument.Code));
        }
        Brenn::String result;
        ScriptEngine::GetInstance().GetTypeByName("Game.PhysicsProbe")->InvokeStaticMethodRaw(
            method, pointers.data(), codes.data(), int32_t(codes.size()), &result);
        std::string text = result.IsNull() ? "<null>" : std::string(result);
        result.Free();
        return text;
    }
    static uint64_t ID(Entity entity) { return entity.GetUUID(); }

    Entity m_Ground, m_D, m_C, m_K, m_Q, m_Robot;
};

// Prints a field as its name and byte offset, in the form "Origin=0". The name comes from the C++
// source, so renaming a native field changes the expected text too.
#define TV_FIELD(record, field) fmt::format("{}={}", #field, offsetof(InternalCalls::record, field))

TEST_F(PhysicsScriptsTest, TheRecordsHaveOneLayoutOnBothSides)
{
    using namespace InternalCalls;
    // Sizes are compared as well as offsets, since padding at a record's end would not show in the
    // offsets. The last record has the name RaycastHit2D in the text, while its numbers come from
    // ScriptRaycast2DHit.
    const std::string expected = fmt::format(
        "ColliderMaterial:{}[{},{}] ScriptRayQuery:{}[{},{},{},{},{}] ScriptShapeQuery:{}[{},{},{},{},{},{}] "
        "ScriptQueryHit:{}[{},{},{},{},{}] ScriptRaycast2DQuery:{}[{},{},{}] RaycastHit2D:{}[{},{},{},{}]",
        sizeof(ColliderMaterial), TV_FIELD(ColliderMaterial, Friction), TV_FIELD(ColliderMaterial, Restitution),
        sizeof(ScriptRayQuery), TV_FIELD(ScriptRayQuery, Origin), TV_FIELD(ScriptRayQuery, Direction),
        TV_FIELD(ScriptRayQuery, MaxDistance), TV_FIELD(ScriptRayQuery, RequiredComponents),
        TV_FIELD(ScriptRayQuery, ExcludedEntities), sizeof(ScriptShapeQuery), TV_FIELD(ScriptShapeQuery, Origin),
        TV_FIELD(ScriptShapeQuery, Direction), TV_FIELD(ScriptShapeQuery, MaxDistance), TV_FIELD(ScriptShapeQuery, Shape),
        TV_FIELD(ScriptShapeQuery, RequiredComponents), TV_FIELD(ScriptShapeQuery, ExcludedEntities),
        sizeof(ScriptQueryHit), TV_FIELD(ScriptQueryHit, HitEntity), TV_FIELD(ScriptQueryHit, Position),
        TV_FIELD(ScriptQueryHit, Normal), TV_FIELD(ScriptQueryHit, Distance), TV_FIELD(ScriptQueryHit, HitCollider),
        sizeof(ScriptRaycast2DQuery), TV_FIELD(ScriptRaycast2DQuery, Origin), TV_FIELD(ScriptRaycast2DQuery, Direction),
        TV_FIELD(ScriptRaycast2DQuery, MaxDistance), sizeof(ScriptRaycast2DHit), TV_FIELD(ScriptRaycast2DHit, EntityID),
        TV_FIELD(ScriptRaycast2DHit, Point), TV_FIELD(ScriptRaycast2DHit, Normal), TV_FIELD(ScriptRaycast2DHit, Distance));
    EXPECT_EQ(Probe("RecordLayout"), expected);
}

TEST_F(PhysicsScriptsTest, CastsHandBackTheHitColliderAsAManagedObject)
{
    // The ID appears twice in the probe's text. The (0,0,0) is not D's place in the world, which
    // is 3 up, so the collider's position is a local one.
    const std::string onD = fmt::format("True {0} {0} Box(0.5,0.5,0.5) at (0,0,0)", ID(m_D));
    EXPECT_EQ(Probe("CastDown", {0.0f, 0.0f, int32_t(0)}), onD);
    EXPECT_EQ(Probe("CastDown", {0.0f, 0.0f, int32_t(1)}), onD) << "a ray needs one of the components";
    EXPECT_EQ(Probe("SweepDown", {0.0f, 0.0f, int32_t(0)}), onD);
    // The same request succeeds as a ray and fails as a sweep, because D has just one of the
    // components asked for.
    EXPECT_EQ(Probe("SweepDown", {0.0f, 0.0f, int32_t(1)}), "False 0 null") << "a shape cast needs all of them";
    // The managed capsule reports the full cylinder height, 2, for a native half height of 1.
    EXPECT_EQ(Probe("CastDown", {-3.0f, 0.0f, int32_t(0)}), fmt::format("True {0} {0} Capsule(2,0.5) at (0,0,0)", ID(m_C)));

    LogCapture log;
    EXPECT_EQ(Probe("NotAShape"), "False 0");
    EXPECT_TRUE(log.Contains("Physics_CastShape: argument 'Shape' is not a Tovin.Shape")) << log.Text();
}

TEST_F(PhysicsScriptsTest, AnOverlapWritesIntoTheCallersArrayOrNothing)
{
    const std::string all = Probe("OverlapAtOrigin", {3.5f, int32_t(0)});
    int count = 0, length = 0, written = 0, colliders = 0;
    // Four numbers must be read before the checks below mean anything; the raw text is shown if
    // the format changes.
    ASSERT_EQ(std::sscanf(all.c_str(), "%d %d %d %d", &count, &length, &written, &colliders), 4) << all;
    // A lower bound, as the exact number of shapes in reach is not what matters. What must hold is
    // that each one counted was written and has a collider.
    EXPECT_GE(count, 3) << all;
    EXPECT_EQ(length, 10) << "the caller's array is large enough and keeps its length";
    EXPECT_EQ(written, count);
    EXPECT_EQ(colliders, count);
    // With nothing found, the array keeps its length of 10 and no element is filled.
    EXPECT_EQ(Probe("OverlapAtOrigin", {3.5f, int32_t(1)}), "0 10 0 0") << "the ground has no character";
}

TEST_F(PhysicsScriptsTest, ManyCastsLeaveNoHandleBehind)
{
    // The casts hand back managed colliders, so a single handle kept per cast would turn the
    // second number into 10000.
    EXPECT_EQ(Probe("HandlesAfterCasts", {0.0f, 0.0f, int32_t(10000)}), "10000 0");
}

TEST_F(PhysicsScriptsTest, TheOtherWrappersCrossAsTheCallsExpect)
{
    // As in the native 2D test, the segment is 2 times 10 long and Q's near face is at 10 - 0.5 =
    // 9.5; the text has two decimals, so the small offset at the polygon's edge shows.
    EXPECT_EQ(Probe("Raycast2DFrom", {0.0f, 0.0f, 2.0f, 0.0f, 10.0f}), fmt::format("{} 9.51", ID(m_Q)));
    // The old gravity comes first, then the one just set.
    EXPECT_EQ(Probe("GravityRoundTrip", {-5.0f}), "-9.81 -5");
    EXPECT_EQ(Probe("MaterialRoundTrip", {ID(m_D), 0.75f}), "0.75 0.25");
    // Four indices do not fit into two values, so the wrapper throws and both values keep their
    // -1. Two indices into three values are accepted.
    EXPECT_EQ(Probe("JointArrays", {ID(m_Robot), int32_t(4), int32_t(2)}), "ArgumentException values -1,-1");
    EXPECT_EQ(Probe("JointArrays", {ID(m_Robot), int32_t(2), int32_t(3)}), "ok -1,-1,-1") << "no instance: not written";
}

} // namespace
