/*
 * Checks how a scene turns its 2D components into Box2D bodies and fixtures, steps the world,
 * copies the results back into transforms and draws colliders as lines. The physics tests build
 * entities, call Start and then read the Box2D objects directly, or run UpdateBox2DWorld followed
 * by SyncBox2DTransforms before they read a transform. A body pointer can be used only while its
 * world exists. The drawing test starts no world, as colliders are drawn from the components.
 */
#include <cmath>
#include <iterator>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include "Scene/SceneTestSupport.h"
#include "Support/SceneRendererFixtures.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/Renderer2DReader.h"
#include "Tovin/Scene/SelectionManager.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Renderer/SceneRenderer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class ScenePhysics2DTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Takes Start back in reverse order, world first; a test that never started has no world
        // to stop.
        if (m_Scene->GetBox2DWorld())
            m_Scene->OnPhysics2DStop();
        SceneTestAccess::SetPlaying(*m_Scene, false);
        SelectionManager::Clear();
    }

    // The name given here is part of the warning text that the mass override test looks for.
    Entity MakeBody(RigidBody2DComponent::Type type, glm::vec3 translation = {0.0f, 0.0f, 0.0f})
    {
        Entity entity = m_Scene->CreateEntity("Body");
        entity.GetComponent<TransformComponent>().Translation = translation;
        entity.AddComponent<RigidBody2DComponent>().BodyType = type;
        return entity;
    }

    // Start as the runtime does: playing first, then the world.
    void Start()
    {
        SceneTestAccess::SetPlaying(*m_Scene, true);
        m_Scene->OnPhysics2DStart();
    }

    // Follows RuntimeBody without a check, so the entity needs its rigid body component and a
    // started world.
    static b2Body& BodyOf(Entity entity) { return *entity.GetComponent<RigidBody2DComponent>().RuntimeBody; }

    Ref<Scene> m_Scene = Ref<Scene>::Create("Flat");
};

} // namespace

TEST_F(ScenePhysics2DTest, BodiesAndFixturesFollowTheComponents)
{
    // The type is a bare 5 cast to the enum, and the body is expected to come out static.
    Entity box = MakeBody(RigidBody2DComponent::Type(5), {1.0f, 2.0f, 7.0f});
    box.GetComponent<TransformComponent>().Scale = {2.0f, 3.0f, 1.0f};
    box.AddComponent<BoxCollider2DComponent>().Size = {1.0f, 2.0f};
    Entity circle = MakeBody(RigidBody2DComponent::Type::Dynamic);
    circle.AddComponent<CircleCollider2DComponent>().Offset = {1.0f, 0.0f};
    Entity loose = m_Scene->CreateEntity("No body");
    loose.AddComponent<BoxCollider2DComponent>();
    Start();

    b2Body& boxBody = BodyOf(box);
    EXPECT_EQ(boxBody.GetType(), b2_staticBody);
    EXPECT_EQ(boxBody.GetUserData().pointer, uintptr_t(uint64_t(box.GetUUID())));
    EXPECT_FLOAT_EQ(boxBody.GetPosition().y, 2.0f);
    // Box2D's skin lies around the polygon: together they make the 4 x 12 box and half a contact slop.
    const auto* polygon = static_cast<const b2PolygonShape*>(boxBody.GetFixtureList()->GetShape());
    // Vertex 2 is the upper right corner, and the half extents are Size times Scale: 1 x 2 = 2
    // across and 2 x 3 = 6 up.
    EXPECT_FLOAT_EQ(polygon->m_vertices[2].x + polygon->m_radius, 2.0f + 0.5f * b2_linearSlop);
    EXPECT_FLOAT_EQ(polygon->m_vertices[2].y + polygon->m_radius, 6.0f + 0.5f * b2_linearSlop);
    EXPECT_FLOAT_EQ(boxBody.GetFixtureList()->GetRestitutionThreshold(), 1.0f);

    const auto* atStart = static_cast<const b2CircleShape*>(BodyOf(circle).GetFixtureList()->GetShape());
    EXPECT_FLOAT_EQ(atStart->m_p.x, 1.0f);
    CircleCollider2DComponent added;
    added.Offset = {1.0f, 0.0f};
    Entity late = MakeBody(RigidBody2DComponent::Type::Dynamic);
    late.AddComponent<CircleCollider2DComponent>(added);
    ASSERT_NE(BodyOf(late).GetFixtureList(), nullptr);
    const auto* whilePlaying = static_cast<const b2CircleShape*>(BodyOf(late).GetFixtureList()->GetShape());
    EXPECT_FLOAT_EQ(whilePlaying->m_p.x, 0.0f) << "colliders added while playing sit at the body origin";
    EXPECT_EQ(m_Scene->GetBox2DWorld()->GetBodyCount(), 3);

    // Removing the component during play destroys its body at once, without a step, so
    // BodyOf(late) must not be used from here on.
    late.RemoveComponentIfExists<RigidBody2DComponent>();
    EXPECT_EQ(m_Scene->GetBox2DWorld()->GetBodyCount(), 2);
}

// A dropped box settles with its visible bottom on the ground's visible top, a large and a small one alike.
TEST_F(ScenePhysics2DTest, BoxesRestOnWhatTheyTouch)
{
    Entity ground = MakeBody(RigidBody2DComponent::Type::Static);
    ground.AddComponent<BoxCollider2DComponent>().Size = {10.0f, 0.5f};
    const float halfExtents[] = {0.5f, 0.05f};
    std::vector<Entity> boxes;
    for (size_t i = 0; i < std::size(halfExtents); i++) {
        const float h = halfExtents[i];
        // Each box starts 0.2 above the ground's top at 0.5, with centres at y = 1.2 and 0.75, and
        // the 3 units between them in x keep them from touching.
        Entity box = MakeBody(RigidBody2DComponent::Type::Dynamic, {3.0f * float(i), 0.5f + h + 0.2f, 0.0f});
        box.GetComponent<RigidBody2DComponent>().Mass = 4.0f * h * h; // the mass its density gives
        box.AddComponent<BoxCollider2DComponent>().Size = {h, h};
        boxes.push_back(box);
    }
    Start();

    StepContext step{};
    // 150 ticks of 20 ms are 3 seconds, while a fall of 0.2 takes about 0.2 seconds under normal
    // gravity; the rest is time to settle.
    step.StepNanoseconds = 20'000'000;
    for (int tick = 0; tick < 150; tick++) {
        m_Scene->UpdateBox2DWorld(step);
        m_Scene->SyncBox2DTransforms(step);
    }
    for (size_t i = 0; i < boxes.size(); i++) {
        const float bottom = boxes[i].GetComponent<TransformComponent>().Translation.y - halfExtents[i];
        // The tolerance is smaller than Box2D's default linear slop of 0.005, so a box held up by
        // its polygon skin would fail.
        EXPECT_NEAR(bottom, 0.5f, 1e-3f) << "half extent " << halfExtents[i];
    }
}

TEST_F(ScenePhysics2DTest, MassOverrideKeepsTheCentreAndAPositiveInertia)
{
    Entity centred = MakeBody(RigidBody2DComponent::Type::Dynamic);
    centred.GetComponent<RigidBody2DComponent>().Mass = 3.0f;
    centred.AddComponent<BoxCollider2DComponent>().Density = 7.0f;
    Entity offCentre = MakeBody(RigidBody2DComponent::Type::Dynamic);
    offCentre.GetComponent<RigidBody2DComponent>().Mass = 3.0f;
    offCentre.AddComponent<BoxCollider2DComponent>().Offset = {2.0f, 0.0f};
    LogCapture log;
    Start();

    EXPECT_FLOAT_EQ(BodyOf(centred).GetMass(), 3.0f);
    EXPECT_NEAR(BodyOf(centred).GetLocalCenter().x, 0.0f, 1e-6f);
    b2MassData data;
    BodyOf(offCentre).GetMassData(&data);
    EXPECT_FLOAT_EQ(data.mass, 3.0f);
    EXPECT_FLOAT_EQ(data.center.x, 2.0f);
    // Box2D reports inertia about the body origin. By the parallel axis theorem, mass 3 at
    // distance 2 accounts for 3 x 4 = 12 of it, and what is left is the inertia about the centre
    // of mass.
    EXPECT_GT(BodyOf(offCentre).GetInertia() - 3.0f * 4.0f, 0.0f) << "centroidal inertia stays positive";
    const std::string warning = "warning: [Physics] Mass override on entity 'Body' (" +
                                std::to_string(uint64_t(offCentre.GetUUID())) +
                                ") keeps the fixtures' rotational inertia";
    EXPECT_TRUE(log.Contains(warning)) << log.Text();
    // First and last occurrence at one position mean a single warning, so the centred body gave
    // none.
    EXPECT_EQ(log.Text().find("Mass override"), log.Text().rfind("Mass override"));
}

TEST_F(ScenePhysics2DTest, StepsMoveTheTransformAndARestartStartsFresh)
{
    Entity body = MakeBody(RigidBody2DComponent::Type::Dynamic, {0.0f, 0.0f, 4.0f});
    TransformComponent& transform = body.GetComponent<TransformComponent>();
    transform.Scale = {2.0f, 2.0f, 2.0f};
    // Rotation about x and y, the depth of 4 and the scale have no counterpart in a 2D body, so
    // the sync must leave them as they are.
    transform.SetRotationEuler({0.25f, 0.5f, 0.0f});
    body.AddComponent<BoxCollider2DComponent>();
    Start();

    StepContext step{};
    step.StepNanoseconds = 20'000'000;
    m_Scene->UpdateBox2DWorld(step);
    m_Scene->SyncBox2DTransforms(step);
    const TransformComponent& moved = body.GetComponent<TransformComponent>();
    // One step falls by gravity times the step squared: 9.81 x 0.02 x 0.02 = 0.003924, which lies
    // within the tolerance.
    EXPECT_NEAR(moved.Translation.y, -0.0039232f, 1e-5f);
    EXPECT_FLOAT_EQ(moved.Translation.z, 4.0f);
    EXPECT_EQ(moved.Scale, glm::vec3(2.0f));
    EXPECT_FLOAT_EQ(moved.RotationEuler.x, 0.25f);
    EXPECT_FLOAT_EQ(moved.RotationEuler.y, 0.5f);

    m_Scene->OnPhysics2DStop();
    EXPECT_EQ(m_Scene->GetBox2DWorld(), nullptr);
    m_Scene->SyncBox2DTransforms(step); // stale bodies are not read
    // Moved while no world exists, so the position of 5 shows that the restart builds its body
    // from the transform, and the count of 1 that no earlier body was carried over.
    body.GetComponent<TransformComponent>().Translation.x = 5.0f;
    m_Scene->OnPhysics2DStart();
    EXPECT_FLOAT_EQ(BodyOf(body).GetPosition().x, 5.0f);
    EXPECT_EQ(m_Scene->GetBox2DWorld()->GetBodyCount(), 1);
}

TEST_F(ScenePhysics2DTest, CollidersAreDrawnForTheSelectionOrForAll)
{
    Entity selected = m_Scene->CreateEntity("Selected");
    selected.GetComponent<TransformComponent>().Translation = {1.0f, 2.0f, 0.0f};
    selected.GetComponent<TransformComponent>().Scale = {2.0f, 3.0f, 1.0f};
    BoxCollider2DComponent& box = selected.AddComponent<BoxCollider2DComponent>();
    box.Offset = {0.5f, 0.0f};
    box.Size = {1.0f, 2.0f};
    Entity other = m_Scene->CreateEntity("Other");
    other.AddComponent<CircleCollider2DComponent>().Radius = 2.0f;

    NullRendererScope rendererCore;
    auto renderer = Testing::CreateReadySceneRenderer();
    renderer->GetOptions().ShowPhysicsColliders = true;
    auto renderer2D = Ref<Renderer2D>::Create();
    renderer2D->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f));
    m_Scene->DrawPhysics2DColliders(renderer, renderer2D);
    EXPECT_EQ(renderer2D->GetStatistics().LineCount, 0u) << "nothing selected";

    SelectionManager::Select(m_Scene->GetUUID(), selected.GetUUID());
    m_Scene->DrawPhysics2DColliders(renderer, renderer2D);
    // The selected box: a 4 x 12 outline about (1.5, 2), from its lower left corner up.
    std::vector<LineVertex> lines = StagedLines(*renderer2D);
    ASSERT_EQ(lines.size(), 8u);
    // The offset is added unscaled, 1 + 0.5 = 1.5, while the size is scaled to half extents 2 and
    // 6. That gives left -0.5, right 3.5, bottom 2 - 6 = -4 and top 8. Two vertices make a line,
    // so index 4 starts the third one.
    EXPECT_EQ(lines[0].Position, glm::vec3(-0.5f, -4.0f, 0.0f));
    EXPECT_EQ(lines[1].Position, glm::vec3(-0.5f, 8.0f, 0.0f));
    EXPECT_EQ(lines[4].Position, glm::vec3(3.5f, 8.0f, 0.0f));
    EXPECT_EQ(lines[0].Color, glm::vec4(0.25f, 0.6f, 1.0f, 1.0f));

    renderer->GetOptions().PhysicsColliderView = 1;
    m_Scene->DrawPhysics2DColliders(renderer, renderer2D);
    // The renderer still holds the 4 lines of the previous call, since no new scene was begun, so
    // the box counts twice. Vertices 0 to 15 are the two box outlines and the circle starts at 16.
    EXPECT_EQ(renderer2D->GetStatistics().LineCount, 4u + 4u + 32u) << "both colliders: a box and a circle";
    lines = StagedLines(*renderer2D);
    EXPECT_NEAR(lines[16].Position.x, 2.0f, 1e-6f) << "the circle of radius 2 starts at (2, 0)";
    EXPECT_NEAR(lines[16].Position.y, 0.0f, 1e-6f);
}
