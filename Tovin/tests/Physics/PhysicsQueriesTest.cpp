/*
 * Checks what ray casts, shape casts, overlaps and radial impulses report in small worlds whose
 * distances can be worked out by hand, then a 2D segment query and the handling of capture files.
 * The 3D tests place entities, call Start() to build the world from them and then query m_Physics,
 * so colliders, body types and gravity have to be set before Start(). The 2D test runs a scene of
 * its own and the capture tests work on files under a temporary current directory, so these do
 * without Start().
 */
#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "Physics/PhysicsTestSupport.h"
#include "Scene/SceneTestSupport.h"
#include "Support/TestSupport.h"
#include "Tovin/Physics/Bullet/BulletCaptureManager.h"
#include "Tovin/Physics/Physics2D.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Adds nothing to the fixture; it gives these tests their own suite name, and googletest builds a
// fresh scene and back end for each of them.
class PhysicsQueriesTest : public PhysicsTest {};

} // namespace

TEST_F(PhysicsQueriesTest, RaysTakeTheirLengthFromMaxDistanceAndPassExcludedBodiesAndTriggers)
{
    Entity near = MakeBox("Near", {0.0f, 0.0f, 3.0f}, {1.0f, 1.0f, 0.5f}, 0);
    Entity far = MakeBox("Far", {0.0f, 0.0f, 4.9f}, {1.0f, 1.0f, 0.5f}, 0);
    // The trigger lies in front of both boxes, from z 1.4 to 1.6, so a ray that did not pass
    // triggers would report it first.
    Entity trigger = MakeBox("Trigger", {0.0f, 0.0f, 1.5f}, {1.0f, 1.0f, 0.1f}, 0);
    trigger.GetComponent<RigidBodyComponent>().IsTrigger = true;
    Start();

    RayCastInfo ray;
    // The direction is deliberately not of unit length. Distances must still come out in world
    // units: the near face is at 3.0 - 0.5 = 2.5, not at a fraction of the direction vector.
    ray.Direction = {0.0f, 0.0f, 10.0f};
    ray.MaxDistance = 5.0f;
    SceneQueryHit hit;
    ASSERT_TRUE(m_Physics->CastRay(ray, hit));
    EXPECT_EQ(hit.HitEntity, near.GetUUID());
    EXPECT_NEAR(hit.Distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.Position.z, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.Normal.z, -1.0f, 1e-3f);
    ASSERT_TRUE(hit.HitCollider);
    EXPECT_EQ(hit.HitCollider->GetType(), ShapeType::Box);

    // With the near box excluded the ray goes on to the next one, whose face is at 4.9 - 0.5 =
    // 4.4, still inside the 5.0 limit.
    ray.ExcludedEntities = {near.GetUUID()};
    ASSERT_TRUE(m_Physics->CastRay(ray, hit));
    EXPECT_EQ(hit.HitEntity, far.GetUUID());
    EXPECT_NEAR(hit.Distance, 4.4f, 1e-3f);

    ray.MaxDistance = 4.0f; // short of the far box
    // The same hit object is reused, so this also proves that a ray that misses clears the
    // previous result. CastShape differs here: it leaves the hit as it was.
    EXPECT_FALSE(m_Physics->CastRay(ray, hit));
    EXPECT_EQ(hit.HitEntity, 0u);
    EXPECT_EQ(hit.Distance, std::numeric_limits<float>::max());
    EXPECT_FALSE(hit.HitCollider);
}

TEST_F(PhysicsQueriesTest, ShapeCastsStopWhereTheShapeTouchesAndKeepTheHitOnAMiss)
{
    MakeBox("Wall", {5.5f, 0.0f, 0.0f}, {0.5f, 2.0f, 2.0f}, 0);
    Start();
    ShapeCastInfo cast;
    cast.Type = ShapeType::Sphere;
    cast.Radius = 1.0f;
    cast.Direction = {1.0f, 0.0f, 0.0f};
    cast.MaxDistance = 10.0f;
    SceneQueryHit hit;
    ASSERT_TRUE(m_Physics->CastShape(cast, hit));
    // The wall's face is at 5.5 - 0.5 = 5.0 and the sphere's radius is 1.0, so its centre can
    // travel 4.0. The reported position is that centre, not the touching point at x = 5.
    EXPECT_NEAR(hit.Distance, 4.0f, 0.02f);
    EXPECT_NEAR(hit.Position.x, 4.0f, 0.02f);
    EXPECT_NEAR(hit.Normal.x, -1.0f, 1e-3f);

    cast.Direction = {-1.0f, 0.0f, 0.0f};
    // A marker value that no cast put there, so a miss that reset the hit would show.
    hit.HitEntity = 42;
    EXPECT_FALSE(m_Physics->CastShape(cast, hit));
    EXPECT_EQ(hit.HitEntity, 42u);

    cast.Type = ShapeType::ConvexMesh;
    // EXPECT_EXIT runs the call in a child process, so the test survives the exit. The null list
    // in the next check shows that the shape type is rejected before the output pointer is needed.
    EXPECT_EXIT(m_Physics->CastShape(cast, hit), testing::ExitedWithCode(1), "Cannot cast mesh shapes!");
    EXPECT_EXIT(m_Physics->OverlapShape(cast, nullptr), testing::ExitedWithCode(1), "Cannot overlap mesh shapes!");
}

TEST_F(PhysicsQueriesTest, OverlapsGiveOneHitPerTouchedChildAndReplaceTheLastList)
{
    Entity twin = Make("Twin", {0.0f, 0.0f, 0.0f});
    // Body type -1 leaves the two boxes without rigid bodies of their own; the twin's compound
    // turns them into children of one static body.
    Entity left = MakeBox("Left", {-0.6f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, -1);
    Entity right = MakeBox("Right", {0.6f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, -1);
    left.SetParent(twin);
    right.SetParent(twin);
    CompoundColliderComponent compound;
    compound.CompoundedColliderEntities = {left.GetUUID(), right.GetUUID()};
    twin.AddComponent<CompoundColliderComponent>(compound);
    twin.AddComponent<RigidBodyComponent>().BodyType = 0;
    Entity lone = MakeBox("Lone", {5.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0);
    Start();

    ShapeOverlapInfo overlap;
    overlap.Origin = {0.0f, 0.4f, 0.0f};
    // The query box covers x from -1.5 to 1.5, and the children cover -1.1 to -0.1 and 0.1 to 1.1.
    // Both are touched, so the one entity appears twice, told apart by HitCollider.
    overlap.HalfExtent = {1.5f, 0.5f, 0.5f};
    SceneQueryHit* hits = nullptr;
    ASSERT_EQ(m_Physics->OverlapShape(overlap, &hits), 2u);
    EXPECT_EQ(hits[0].HitEntity, twin.GetUUID());
    EXPECT_EQ(hits[1].HitEntity, twin.GetUUID());
    EXPECT_NE(hits[0].HitCollider, hits[1].HitCollider);

    overlap.Origin = {5.0f, 0.0f, 0.0f};
    overlap.Type = ShapeType::Sphere;
    overlap.Radius = 0.2f;
    // A count of 1 with the lone box in front shows that the two earlier hits are gone from the
    // list, not appended to.
    ASSERT_EQ(m_Physics->OverlapShape(overlap, &hits), 1u);
    EXPECT_EQ(hits[0].HitEntity, lone.GetUUID());
    overlap.ExcludedEntities = {lone.GetUUID()};
    EXPECT_EQ(m_Physics->OverlapShape(overlap, &hits), 0u);
}

TEST_F(PhysicsQueriesTest, RadialImpulsesMoveOnlyDynamicBodies)
{
    // Without gravity the impulse is the one thing that can move a body. It has to be set before
    // Start(), because the world takes its gravity from the settings when it is built.
    PhysicsSettings::Get().Gravity = {0.0f, 0.0f, 0.0f};
    Entity fixed = MakeBox("Static", {1.0f, 0.0f, 0.0f}, {0.25f, 0.25f, 0.25f}, 0);
    Entity moved = MakeBox("Kinematic", {0.0f, 0.0f, 1.0f}, {0.25f, 0.25f, 0.25f}, 2);
    Entity free = MakeBox("Dynamic", {-1.0f, 0.0f, 0.0f}, {0.25f, 0.25f, 0.25f}, 1);
    Start();
    m_Physics->AddRadialImpulse({0.0f, 0.0f, 0.0f}, 3.0f, 5.0f, FalloffMode::Constant, true);
    Tick(10);
    EXPECT_EQ(PositionOf(fixed), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(PositionOf(moved), glm::vec3(0.0f, 0.0f, 1.0f));
    // Ten ticks last 1/6 s, so covering more than 0.5 units takes an average speed above 3 units
    // per second, away from the impulse's centre.
    EXPECT_LT(PositionOf(free).x, -1.5f);
}

TEST_F(PhysicsQueriesTest, A2DSegmentReportsEveryBoxItCrosses)
{
    Ref<Scene> scene = Ref<Scene>::Create("Flat");
    Entity first = scene->CreateEntity("First");
    first.GetComponent<TransformComponent>().Translation = {2.0f, 0.0f, 0.0f};
    Entity second = scene->CreateEntity("Second");
    second.GetComponent<TransformComponent>().Translation = {6.0f, 0.0f, 0.0f};
    for (Entity entity : {first, second}) {
        entity.AddComponent<RigidBody2DComponent>();
        entity.AddComponent<BoxCollider2DComponent>();
    }
    scene->OnPhysics2DStart();
    std::vector<Raycast2DResult> results = Physics2D::Raycast(scene, {0.0f, 0.0f}, {10.0f, 0.0f});
    ASSERT_EQ(results.size(), 2u);
    // Sorting by distance keeps the checks below independent of the order in which the segment
    // query reports its hits.
    std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.Distance < b.Distance; });
    EXPECT_EQ(results[0].HitEntity, first);
    EXPECT_EQ(results[1].HitEntity, second);
    EXPECT_NEAR(results[0].Distance, 2.0f - 0.5f, 0.02f);
    EXPECT_NEAR(results[1].Distance, 6.0f - 0.5f, 0.02f);
    EXPECT_NEAR(results[0].Normal.x, -1.0f, 1e-3f);
    EXPECT_TRUE(Physics2D::Raycast(scene, {0.0f, 5.0f}, {10.0f, 5.0f}).empty());
    scene->OnPhysics2DStop();
}

TEST_F(PhysicsQueriesTest, CapturesAreListedOnceAndNeverRecorded)
{
    TempDirectory directory;
    // Declared after the directory and so destroyed before it. The capture folder is looked up
    // relative to the current directory, so the manager must be constructed after this line.
    ScopedCurrentDirectory current(directory.Path());
    {
        BulletCaptureManager fresh;
        EXPECT_TRUE(std::filesystem::is_directory(directory.Path() / "Jolt" / "Captures"));
        EXPECT_TRUE(fresh.GetAllCaptures().empty());
        EXPECT_TRUE(fresh.GetRecentCapture().empty());
        fresh.BeginCapture();
        EXPECT_FALSE(fresh.IsCapturing());
    }
    const std::filesystem::path captures = directory.Path() / "Jolt" / "Captures";
    WriteTextFile(captures / "newer.bin", "b");
    WriteTextFile(captures / "older.bin", "a");
    const auto now = std::filesystem::file_time_type::clock::now();
    // Times are set by hand because two quick writes could get equal ones. The newer file was
    // written first and also sorts first by name, so only its write time makes it the recent one.
    std::filesystem::last_write_time(captures / "older.bin", now - std::chrono::hours(2));
    std::filesystem::last_write_time(captures / "newer.bin", now - std::chrono::hours(1));
    BulletCaptureManager listed;
    EXPECT_EQ(listed.GetAllCaptures().size(), 2u);
    EXPECT_EQ(listed.GetRecentCapture().filename(), "newer.bin");
}

TEST_F(PhysicsQueriesTest, TheViewerGetsTheWholeCapturePathAsOneArgument)
{
    TempDirectory directory;
    ScopedCurrentDirectory current(directory.Path());
    BulletCaptureManager manager;
    const std::filesystem::path viewer = BulletCaptureManager::GetViewerPath();
    const std::filesystem::path tools = viewer.parent_path().parent_path();
    // Noted before the folders are created, so that the cleanup at the end removes the tools
    // folder only if this test made it.
    const bool toolsExisted = std::filesystem::exists(tools);
    std::filesystem::create_directories(viewer.parent_path());
    const std::filesystem::path seen = directory.Path() / "seen.txt";
    WriteTextFile(viewer, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + seen.string() + ".part' && mv '" + seen.string() +
                              ".part' '" + seen.string() + "'\n");
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);

    manager.OpenCapture("missing capture.bin");
    // Spaces, a semicolon and something like an option would split or change the argument if the
    // path went through a shell unquoted. The expected record is a count of 1 and the absolute
    // path.
    WriteTextFile("my capture; --flag.bin", "x");
    manager.OpenCapture("my capture; --flag.bin");
    // The viewer runs as a separate process, so its output is awaited for up to 500 x 10 ms, about
    // 5 s.
    for (int i = 0; i < 500 && !std::filesystem::exists(seen); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadTextFile(seen), "1|" + (std::filesystem::absolute("my capture; --flag.bin")).string());
    std::filesystem::remove(viewer);
    if (!toolsExisted)
        std::filesystem::remove_all(tools);
}
