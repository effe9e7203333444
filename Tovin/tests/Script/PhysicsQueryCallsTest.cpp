/*
 * Calls the script-facing physics queries natively, first against a 3D world over Bullet and then
 * against a Box2D scene. The tests tell apart three outcomes: a hit, a miss that writes an empty
 * hit, and a query that cannot run and leaves the caller's hit alone. SetUp builds the 3D bodies,
 * but the world exists only once a test calls Play, which some tests put off to see the calls
 * without one. The 2D fixture starts its physics in SetUp.
 */
#include <limits>

#include <gtest/gtest.h>

#include "CallResults.h"
#include "InternalCalls.g.h"
#include "PlayingPhysicsTest.h"
#include "Support/LogCapture.h"
#include "Tovin/Script/ScriptGlueHelpers.h"

using namespace Tovin;
using namespace Tovin::InternalCalls;
using namespace Tovin::Testing;

namespace {

// Two managed component types the filter can ask about: "Rigid" (the entity has a RigidBodyComponent)
// and "Character" (it has a CharacterControllerComponent).
constexpr int32_t RigidType = 9001;
constexpr int32_t CharacterType = 9002;

// Over Bullet: ground, a dynamic box D at (0, 3, 0) and a static box S at (3, 1, 0).
class PhysicsQueryCallsTest : public PlayingPhysicsTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first. The component checks go into a table that outlives the
        // test, so TearDown has to take them out again.
        PlayingPhysicsTest::SetUp();
        ComponentHasFunctions[RigidType] = [](Entity& e) { return e.HasComponent<RigidBodyComponent>(); };
        ComponentHasFunctions[CharacterType] = [](Entity& e) { return e.HasComponent<CharacterControllerComponent>(); };
        m_Ground = MakeGround();
        // The last argument makes D dynamic (1) and S static (0).
        m_D = MakeBox("D", {0.0f, 3.0f, 0.0f}, glm::vec3(0.5f), 1);
        m_S = MakeBox("S", {3.0f, 1.0f, 0.0f}, glm::vec3(0.5f), 0);
    }
    void TearDown() override
    {
        ComponentHasFunctions.erase(RigidType);
        ComponentHasFunctions.erase(CharacterType);
        PlayingPhysicsTest::TearDown();
    }
    // A ray straight down onto D from above.
    static ScriptRayQuery DownOnto(const glm::vec3& top)
    {
        // The ray starts 5 above the point. Its direction has length 2, so a distance counted in
        // multiples of the direction would come out halved.
        ScriptRayQuery query{};
        query.Origin = top + glm::vec3(0.0f, 5.0f, 0.0f);
        query.Direction = {0.0f, -2.0f, 0.0f};
        query.MaxDistance = 20.0f;
        return query;
    }
    // Values that no miss produces: an empty hit has entity 0 and distance 0, so 77 and -3 still
    // in place mean that nothing was written.
    static ScriptQueryHit Untouched()
    {
        ScriptQueryHit hit{};
        hit.HitEntity = 77;
        hit.Distance = -3.0f;
        return hit;
    }

    Entity m_Ground, m_D, m_S;
};

TEST_F(PhysicsQueryCallsTest, ARayHitsTheClosestBodyUnlessItsEntityIsExcluded)
{
    Play(1);
    ScriptRayQuery query = DownOnto({0.0f, 3.0f, 0.0f});
    ScriptQueryHit hit = Untouched();
    ASSERT_EQ(Physics_CastRay(&query, &hit), 1);
    EXPECT_EQ(hit.HitEntity, uint64_t(m_D.GetUUID()));
    // D's top face is half a unit above its centre, giving 4.5; counted in steps of the direction
    // it would be 2.25. The tolerance leaves a dynamic body room to sink a little.
    EXPECT_NEAR(hit.Distance, 5.0f - 0.5f, 0.05f) << "from the origin, the direction not being unit length";
    EXPECT_NEAR(hit.Normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(hit.HitCollider.Handle, nullptr) << "no script runtime: no managed collider";

    // An empty list excludes nothing even with its data set; a listed entity is passed through.
    uint64_t excluded[] = {m_D.GetUUID()};
    query.ExcludedEntities.m_Elements = excluded;
    query.ExcludedEntities.m_Length = 0;
    ASSERT_EQ(Physics_CastRay(&query, &hit), 1);
    EXPECT_EQ(hit.HitEntity, uint64_t(m_D.GetUUID()));
    // With D excluded the ray does not end there but goes on to the ground below it.
    query.ExcludedEntities.m_Length = 1;
    ASSERT_EQ(Physics_CastRay(&query, &hit), 1);
    EXPECT_EQ(hit.HitEntity, uint64_t(m_Ground.GetUUID()));

    // A miss writes the empty hit.
    query.Direction = {0.0f, 1.0f, 0.0f};
    // From a height of 8 straight up there is nothing to hit. The query itself is valid, so the
    // result is overwritten, unlike with a refused query.
    hit = Untouched();
    EXPECT_EQ(Physics_CastRay(&query, &hit), 0);
    EXPECT_EQ(hit.HitEntity, 0u);
    EXPECT_EQ(hit.Distance, 0.0f);
    EXPECT_EQ(hit.Position, glm::vec3(0.0f));
}

TEST_F(PhysicsQueryCallsTest, ARayNeedsAnyOneOfTheRequiredComponents)
{
    Play(1);
    ScriptRayQuery query = DownOnto({0.0f, 3.0f, 0.0f});
    struct Case {
        std::vector<int32_t> Required;
        bool Hits;
    };
    // D has a rigid body and no character, so one match out of two is enough. A -1 in the list
    // spoils it even beside a matching type, the unregistered 12345 matches nothing, and an empty
    // list sets no condition. The ground does not satisfy the failing lists either, hence entity
    // 0.
    for (const Case& c : {Case{{CharacterType, RigidType}, true}, Case{{CharacterType}, false},
                          Case{{-1, RigidType}, false}, Case{{12345}, false}, Case{{}, true}}) {
        std::vector<int32_t> required = c.Required;
        // A null pointer is allowed here because the length is 0; with a length of 2 it is
        // refused, as the next test shows.
        query.RequiredComponents.m_Elements = required.empty() ? nullptr : required.data();
        query.RequiredComponents.m_Length = int32_t(required.size());
        ScriptQueryHit hit = Untouched();
        EXPECT_EQ(Physics_CastRay(&query, &hit), c.Hits ? 1 : 0) << ::testing::PrintToString(c.Required);
        EXPECT_EQ(hit.HitEntity, c.Hits ? uint64_t(m_D.GetUUID()) : 0u);
    }
}

TEST_F(PhysicsQueryCallsTest, AQueryThatCannotRunLeavesTheHitAlone)
{
    ScriptRayQuery query = DownOnto({0.0f, 3.0f, 0.0f});
    ScriptQueryHit hit = Untouched();
    EXPECT_EQ(Physics_CastRay(&query, &hit), 0) << "not playing: no physics scene";
    EXPECT_EQ(hit.HitEntity, 77u);

    Play(1);
    LogCapture log;
    int32_t required[] = {RigidType};
    // The last number is the count. The list is checked before the ray is cast, so a ray that
    // would otherwise hit D returns 0.
    query.RequiredComponents = {required, 0, -1};
    EXPECT_EQ(Physics_CastRay(&query, &hit), 0);
    ScriptCall::ResetReports(); // one line a second per call name
    query.RequiredComponents = {nullptr, 0, 2};
    EXPECT_EQ(Physics_CastRay(&query, &hit), 0);
    // Put back to a valid empty list, so that the origin is the one bad argument left to be
    // reported.
    query.RequiredComponents = {};
    query.Origin.x = std::numeric_limits<float>::quiet_NaN();
    ScriptCall::ResetReports();
    EXPECT_EQ(Physics_CastRay(&query, &hit), 0);
    EXPECT_EQ(hit.HitEntity, 77u);
    EXPECT_TRUE(log.Contains("Physics_CastRay: argument 'RequiredComponents' has a negative count -1")) << log.Text();
    EXPECT_TRUE(log.Contains("Physics_CastRay: argument 'RequiredComponents' has count 2 and no data")) << log.Text();
    EXPECT_TRUE(log.Contains("Physics_CastRay: argument 'Origin' is not finite")) << log.Text();

    // Without a managed runtime no object is a Tovin.Shape.
    ScriptShapeQuery shapeQuery{};
    // This call has a name of its own, so its report gets through without another reset.
    EXPECT_EQ(Physics_CastShape(&shapeQuery, &hit), 0);
    EXPECT_TRUE(log.Contains("Physics_CastShape: argument 'Shape' is not a Tovin.Shape")) << log.Text();
    EXPECT_EQ(hit.HitEntity, 77u);

    // A scene that is not playing has no world to query; the 2D call then answers with an empty
    // array, even for a null query.
    Ref<Scene> editor = Ref<Scene>::Create("Editor", true);
    ScriptEngine::GetMutable().SetSceneContext(editor);
    EXPECT_EQ(Physics_CastRay(&query, &hit), 0);
    EXPECT_EQ(TakeArray(Physics_Raycast2D(nullptr)).size(), 0u);
    EXPECT_EQ(hit.HitEntity, 77u);
}

TEST_F(PhysicsQueryCallsTest, GravityAndTheRadialImpulseGoToThePlayingWorld)
{
    glm::vec3 gravity{1.0f, 2.0f, 3.0f};
    Physics_GetGravity(&gravity);
    EXPECT_EQ(gravity, glm::vec3(1.0f, 2.0f, 3.0f)) << "no physics scene: left as it was";

    Play(1);
    glm::vec3 moon{0.0f, -1.6f, 0.0f};
    Physics_SetGravity(&moon);
    Physics_GetGravity(&gravity);
    EXPECT_EQ(gravity, moon);
    glm::vec3 bad{0.0f, std::numeric_limits<float>::infinity(), 0.0f};
    // An infinite component makes the whole vector refused, so the moon's gravity stays in force.
    Physics_SetGravity(&bad);
    Physics_GetGravity(&gravity);
    EXPECT_EQ(gravity, moon);

    // The point lies 1.5 straight below D's centre, so the push goes upwards against gravity.
    glm::vec3 below{0.0f, 1.5f, 0.0f};
    Physics_AddRadialImpulse(&below, 5.0f, 4.0f, 0, 1);
    EXPECT_GT(m_Physics->GetEntityBodyByID(m_D.GetUUID())->GetLinearVelocity().y, 3.0f);
}

class Raycast2DCallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        // The box has its body and collider before OnPhysics2DStart is called, and the scene is
        // marked as playing by then.
        m_Box = m_Scene->CreateEntity("Box");
        m_Box.GetComponent<TransformComponent>().Translation = {10.0f, 0.0f, 0.0f};
        m_Box.AddComponent<RigidBody2DComponent>();
        m_Box.AddComponent<BoxCollider2DComponent>().Size = {0.5f, 0.5f};
        SceneTestAccess::SetPlaying(*m_Scene, true);
        m_Scene->OnPhysics2DStart();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: physics stops while the scene still counts as playing and is
        // still the context.
        m_Scene->OnPhysics2DStop();
        SceneTestAccess::SetPlaying(*m_Scene, false);
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
    }
    Ref<Scene> m_Scene = Ref<Scene>::Create("Flat");
    Entity m_Box;
};

TEST_F(Raycast2DCallsTest, TheSegmentIsMaxDistanceTimesTheDirectionLong)
{
    // The box's near face is at x = 9.5: crossed at a distance of 9.5 along the 20-unit segment.
    ScriptRaycast2DQuery query{{0.0f, 0.0f}, {2.0f, 0.0f}, 10.0f};
    // The direction has length 2 and the maximum is 10, so the segment is 20 long. Distance is in
    // world units, 9.5, and not the fraction 9.5 / 20 = 0.475.
    std::vector<ScriptRaycast2DHit> hits = TakeArray(Physics_Raycast2D(&query));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].EntityID, uint64_t(m_Box.GetUUID()));
    EXPECT_NEAR(hits[0].Distance, 9.5f, 0.02f) << "Box2D's polygons keep a thin skin";
    // The ray starts at the origin and runs along X, so the hit's x and its distance are the same
    // number.
    EXPECT_FLOAT_EQ(hits[0].Point.x, hits[0].Distance);
    EXPECT_NEAR(hits[0].Normal.x, -1.0f, 1e-3f);

    // 4 times 2 is 8, which ends before the face at 9.5.
    query.MaxDistance = 4.0f;
    EXPECT_TRUE(TakeArray(Physics_Raycast2D(&query)).empty()) << "a segment of 8 stops short";
    query.Direction = {0.0f, 0.0f};
    EXPECT_TRUE(TakeArray(Physics_Raycast2D(&query)).empty()) << "a segment of no length crosses nothing";
    // Like the zero direction, this gives an empty array rather than a failure.
    query.Direction = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    EXPECT_TRUE(TakeArray(Physics_Raycast2D(&query)).empty());
}

} // namespace
