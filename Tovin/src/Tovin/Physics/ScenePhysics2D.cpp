/*
 * Runs a scene's 2D physics on Box2D, from building the world to copying results back into
 * transforms. OnPhysics2DStart makes the world, then bodies, then fixtures, then mass overrides,
 * and each pass relies on the one before it. While the scene plays, UpdateBox2DWorld steps the
 * world and SyncBox2DTransforms writes body poses to the entities; the listeners at the end make
 * or remove bodies and fixtures for components that come and go. The link between the two sides is
 * RuntimeBody, a plain pointer into the world that has to be cleared before or with the body it
 * names.
 */
#include <algorithm>
#include <cstdint>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "Tovin/Project/PhysicsSettings.h"
#include "Tovin/Physics/ContactListener2D.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Physics/ScenePhysicsListeners.h"

namespace Tovin {

// With narrower pointers the cast in ApplyBodyFlags would cut off the upper half of the UUID.
static_assert(sizeof(uintptr_t) == sizeof(uint64_t), "a body's user data holds the entity UUID");

namespace {

constexpr int32_t VelocityIterations = 6;
constexpr int32_t PositionIterations = 2;

b2BodyType ToBodyType(RigidBody2DComponent::Type type)
{
    switch (type) {
        case RigidBody2DComponent::Type::Dynamic: return b2_dynamicBody;
        case RigidBody2DComponent::Type::Kinematic: return b2_kinematicBody;
        // Static and any value not listed above end up as a static body, which does not move.
        default: return b2_staticBody;
    }
}

// Position and angle come straight from the entity's own Translation and z rotation; no parent
// transform is applied. The gravity scale set here is just a start value that ApplyBodyFlags
// replaces.
b2Body* CreateBody(b2World& world, const RigidBody2DComponent& rigidBody, const TransformComponent& transform)
{
    b2BodyDef definition;
    definition.type = ToBodyType(rigidBody.BodyType);
    definition.position.Set(transform.Translation.x, transform.Translation.y);
    definition.angle = transform.RotationEuler.z;
    definition.linearVelocity.SetZero();
    definition.angularVelocity = 0.0f;
    definition.allowSleep = true;
    definition.awake = true;
    definition.enabled = true;
    definition.gravityScale = 1.0f;
    return world.CreateBody(&definition);
}

void ApplyBodyFlags(b2Body& body, const RigidBody2DComponent& rigidBody, UUID id)
{
    body.SetLinearDamping(rigidBody.LinearDrag);
    body.SetAngularDamping(rigidBody.AngularDrag);
    body.SetGravityScale(rigidBody.GravityScale);
    body.SetBullet(rigidBody.IsBullet);
    // The UUID is stored by value, so there is nothing to free and nothing that dangles when the
    // entity's components move in memory.
    body.GetUserData().pointer = uintptr_t(uint64_t(id));
}

// Box2D copies the shape in CreateFixture, so callers may pass one from their stack. With a
// positive density it also recomputes the body's mass from all its fixtures, which would undo an
// earlier mass override. The filter values let every such fixture collide with every other.
void AddFixture(b2Body& body, const b2Shape& shape, float density, float friction)
{
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = density;
    fixture.friction = friction;
    fixture.restitution = 0.0f;
    fixture.restitutionThreshold = 1.0f;
    fixture.isSensor = false;
    fixture.filter.categoryBits = 0x0001;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    body.CreateFixture(&fixture);
}

// Box2D collides a polygon with a skin of b2_polygonRadius around it, and lets shapes at rest overlap by
// b2_linearSlop. The polygon is the shown box (Size * Scale) shrunk so that its skin lies half a slop
// outside it: two boxes at rest then touch where they are drawn. A box thinner than that keeps the
// smallest polygon Box2D takes.
float BoxCoreHalfExtent(float halfExtent)
{
    // With Box2D's default constants the skin is 0.01 and the slop 0.005, so 0.0075 is taken off:
    // a half extent of 0.5 becomes 0.4925, and its skin reaches 0.5025. A half extent of 0.01
    // would leave 0.0025 and is raised to 0.005.
    return std::max(halfExtent - (b2_polygonRadius - 0.5f * b2_linearSlop), b2_linearSlop);
}

void AddBoxFixture(b2Body& body, const BoxCollider2DComponent& box, const glm::vec3& scale, const glm::vec2& offset)
{
    b2PolygonShape shape;
    // Size * Scale is used as the half extent, so a Size of 0.5 at scale 1 gives a box one unit
    // wide. The offset is taken in body space and is not scaled.
    shape.SetAsBox(BoxCoreHalfExtent(box.Size.x * scale.x), BoxCoreHalfExtent(box.Size.y * scale.y),
                   b2Vec2(offset.x, offset.y), 0.0f);
    AddFixture(body, shape, box.Density, box.Friction);
}

void AddCircleFixture(b2Body& body, const CircleCollider2DComponent& circle, const glm::vec3& scale,
                      const glm::vec2& offset)
{
    b2CircleShape shape;
    shape.m_p.Set(offset.x, offset.y);
    // A circle cannot stretch, so the x scale alone sets its radius; the offset stays unscaled, as
    // for boxes.
    shape.m_radius = circle.Radius * scale.x;
    AddFixture(body, shape, circle.Density, circle.Friction);
}

// Replaces the mass the fixtures gave, keeping their centre of mass and the inertia about the body
// origin. Keeping that inertia under a larger mass on off-origin fixtures would leave a centroidal
// inertia I - M|c|^2 <= 0, which Box2D cannot take: then the fixtures' own centroidal inertia is kept.
void ApplyMassOverride(b2Body& body, Entity entity, float mass)
{
    b2MassData data;
    body.GetMassData(&data);
    const float distanceSquared = b2Dot(data.center, data.center);
    if (body.GetType() == b2_dynamicBody && !body.IsFixedRotation() && data.I > 0.0f
        && data.I - mass * distanceSquared <= 0.0f) {
        const float centroidal = data.I - data.mass * distanceSquared;
        data.I = centroidal + mass * distanceSquared;
        TV_CORE_WARN_TAG("Physics", "Mass override on entity '{}' ({}) keeps the fixtures' rotational inertia",
                         entity.Name(), uint64_t(entity.GetUUID()));
    }
    data.mass = mass;
    // Box2D ignores this call for static and kinematic bodies, so the override has an effect on
    // dynamic ones alone.
    body.SetMassData(&data);
}

} // namespace

b2World* Scene::GetBox2DWorld()
{
    const Box2DWorldComponent* world = m_Registry.TryGet<Box2DWorldComponent>(m_SceneEntity);
    return world ? world->World : nullptr;
}

void Scene::OnPhysics2DStart()
{
    const PhysicsSettings& physics = PhysicsSettings::Get();
    // Gravity keeps just its vertical part: a y of -9.81 gives (0, -9.81), whatever the x setting
    // is.
    b2World* world = new b2World(b2Vec2(0.0f, physics.Gravity.y));
    Box2DWorldComponent& component = m_Registry.Emplace<Box2DWorldComponent>(m_SceneEntity);
    component.World = world;
    // Box2D does not take ownership of a contact listener, so the component keeps the pointer for
    // OnPhysics2DStop to delete.
    component.ContactListener = new ContactListener2D();
    world->SetContactListener(component.ContactListener);

    // Pools are walked last entry first and re-read at each step; no record is held across a call.
    if (Pool<RigidBody2DComponent>* bodies = m_Registry.FindStorage<RigidBody2DComponent>()) {
        // Taking the smaller of i - 1 and the current size keeps the index inside a pool that
        // shrinks during the walk: if i is 3 and one entry remains, the next i is min(2, 1) = 1,
        // which reads entry 0.
        for (size_t i = bodies->Size(); i > 0; i = std::min(i - 1, bodies->Size())) {
            Entity entity(bodies->At(i - 1), this);
            const UUID id = entity.GetUUID();
            RigidBody2DComponent& rigidBody = entity.GetComponent<RigidBody2DComponent>();
            b2Body* body = CreateBody(*world, rigidBody, entity.GetComponent<TransformComponent>());
            // Has to come before the mass override: changing this flag makes Box2D recompute the
            // mass data, and ApplyMassOverride reads the flag.
            body->SetFixedRotation(rigidBody.FixedRotation);
            ApplyBodyFlags(*body, rigidBody, id);
            rigidBody.RuntimeBody = body;
        }
    }

    // Colliders wait for a second pass so that every body exists by then, whatever order the
    // components were added in. A collider without a rigid body gets no fixture.
    if (Pool<BoxCollider2DComponent>* boxes = m_Registry.FindStorage<BoxCollider2DComponent>()) {
        for (size_t i = boxes->Size(); i > 0; i = std::min(i - 1, boxes->Size())) {
            Entity entity(boxes->At(i - 1), this);
            const TransformComponent& transform = entity.GetComponent<TransformComponent>();
            const RigidBody2DComponent* rigidBody = entity.TryGetComponent<RigidBody2DComponent>();
            if (!rigidBody)
                continue;
            // The pass above gave every 2D rigid body its body, so a null here means that order
            // was broken.
            TV_CORE_VERIFY(rigidBody->RuntimeBody);
            const BoxCollider2DComponent& box = entity.GetComponent<BoxCollider2DComponent>();
            AddBoxFixture(*rigidBody->RuntimeBody, box, transform.Scale, box.Offset);
        }
    }

    if (Pool<CircleCollider2DComponent>* circles = m_Registry.FindStorage<CircleCollider2DComponent>()) {
        for (size_t i = circles->Size(); i > 0; i = std::min(i - 1, circles->Size())) {
            Entity entity(circles->At(i - 1), this);
            const TransformComponent& transform = entity.GetComponent<TransformComponent>();
            const RigidBody2DComponent* rigidBody = entity.TryGetComponent<RigidBody2DComponent>();
            if (!rigidBody || !rigidBody->RuntimeBody)
                continue;
            const CircleCollider2DComponent& circle = entity.GetComponent<CircleCollider2DComponent>();
            AddCircleFixture(*rigidBody->RuntimeBody, circle, transform.Scale, circle.Offset);
        }
    }

    // Masses go last because each fixture with a positive density recomputes the body's mass. If a
    // mass of 10 were set between a box and a circle, adding the circle would replace it with the
    // sum the densities give.
    if (Pool<RigidBody2DComponent>* bodies = m_Registry.FindStorage<RigidBody2DComponent>()) {
        for (size_t i = bodies->Size(); i > 0; i = std::min(i - 1, bodies->Size())) {
            Entity entity(bodies->At(i - 1), this);
            entity.GetComponent<IDComponent>();
            entity.GetComponent<TransformComponent>();
            const RigidBody2DComponent& rigidBody = entity.GetComponent<RigidBody2DComponent>();
            ApplyMassOverride(*rigidBody.RuntimeBody, entity, rigidBody.Mass);
        }
    }
}

void Scene::OnPhysics2DStop()
{
    // The component marks a running world: a stop without a start, or a second stop, finds none
    // and returns.
    Box2DWorldComponent* component = m_Registry.TryGet<Box2DWorldComponent>(m_SceneEntity);
    if (!component)
        return;
    // The bodies go with the world: no component keeps a pointer into it.
    if (Pool<RigidBody2DComponent>* bodies = m_Registry.FindStorage<RigidBody2DComponent>())
        for (size_t i = 0; i < bodies->Size(); i++)
            bodies->RecordAt(i).RuntimeBody = nullptr;
    // The world holds a plain pointer to the listener, so it goes first and never outlives it.
    delete component->World;
    delete component->ContactListener;
    // Cleared before the removal, so GetBox2DWorld already answers null to anything that runs
    // while the component is being removed.
    component->World = nullptr;
    component->ContactListener = nullptr;
    m_Registry.Remove<Box2DWorldComponent>(m_SceneEntity);
}

void Scene::UpdateBox2DWorld(const StepContext& context)
{
    // The scaling is done in double and narrowed to float at the end: 16666667 ns becomes about
    // 0.0166667 s.
    if (b2World* world = GetBox2DWorld())
        world->Step(float(double(context.StepNanoseconds) * 1e-9), VelocityIterations, PositionIterations);
}

// Bodies of a stopped scene are gone: nothing is read without a world.
void Scene::SyncBox2DTransforms(const StepContext&)
{
    if (!GetBox2DWorld())
        return;
    Pool<RigidBody2DComponent>* bodies = m_Registry.FindStorage<RigidBody2DComponent>();
    if (!bodies)
        return;
    for (size_t i = bodies->Size(); i > 0; i--) {
        const b2Body* body = bodies->RecordAt(i - 1).RuntimeBody;
        if (!body)
            continue;
        // Writes just what 2D physics moves: x, y and the z angle. Translation.z and the other two
        // angles keep their values, and the quaternion is rebuilt from all three angles so that
        // both forms of the rotation agree. GetPosition is the body origin, not the centre of
        // mass, which matches what CreateBody was given.
        TransformComponent& transform = Entity(bodies->At(i - 1), this).GetComponent<TransformComponent>();
        const b2Vec2& position = body->GetPosition();
        transform.Translation.x = position.x;
        transform.Translation.y = position.y;
        transform.RotationEuler.z = body->GetAngle();
        transform.Rotation = glm::quat(transform.RotationEuler);
    }
}

// Does for one entity what the start does for all, but adds no fixtures. During play the rigid
// body therefore has to be there before its colliders, whose own listeners attach them to
// RuntimeBody.
void ScenePhysicsListeners::OnRigidBody2DConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    if (!scene->IsPlaying())
        return;
    b2World* world = scene->GetBox2DWorld();
    if (!world)
        return; // the start makes the body
    Entity entity(handle, scene);
    RigidBody2DComponent& rigidBody = entity.GetComponent<RigidBody2DComponent>();
    b2Body* body = CreateBody(*world, rigidBody, entity.GetComponent<TransformComponent>());
    body->SetFixedRotation(rigidBody.FixedRotation);
    ApplyMassOverride(*body, entity, rigidBody.Mass);
    ApplyBodyFlags(*body, rigidBody, entity.GetUUID());
    rigidBody.RuntimeBody = body;
}

void ScenePhysicsListeners::OnRigidBody2DDestroy(Scene* scene, Registry& registry, EntityHandle handle)
{
    if (!scene->IsPlaying())
        return;
    b2World* world = scene->GetBox2DWorld();
    RigidBody2DComponent* rigidBody = registry.TryGet<RigidBody2DComponent>(handle);
    if (!world || !rigidBody || !rigidBody->RuntimeBody)
        return;
    // DestroyBody frees the body's fixtures as well. Box2D does not allow it during a step, so a
    // rigid body must not be removed from inside a contact callback.
    world->DestroyBody(rigidBody->RuntimeBody);
    rigidBody->RuntimeBody = nullptr;
}

// Colliders added while playing sit at the body origin: their Offset is not applied.
void ScenePhysicsListeners::OnBoxCollider2DConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    if (!scene->IsPlaying() || !scene->GetBox2DWorld())
        return;
    Entity entity(handle, scene);
    const TransformComponent& transform = entity.GetComponent<TransformComponent>();
    const RigidBody2DComponent* rigidBody = entity.TryGetComponent<RigidBody2DComponent>();
    if (!rigidBody)
        return;
    // The rigid body's listener sets RuntimeBody when the component is added during play, so a
    // rigid body without one is treated as a broken rule here.
    TV_CORE_VERIFY(rigidBody->RuntimeBody);
    AddBoxFixture(*rigidBody->RuntimeBody, entity.GetComponent<BoxCollider2DComponent>(), transform.Scale, {0.0f, 0.0f});
}

// Works like the box listener, except that a rigid body without a runtime body is skipped and does
// not fail a check.
void ScenePhysicsListeners::OnCircleCollider2DConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    if (!scene->IsPlaying() || !scene->GetBox2DWorld())
        return;
    Entity entity(handle, scene);
    const TransformComponent& transform = entity.GetComponent<TransformComponent>();
    const RigidBody2DComponent* rigidBody = entity.TryGetComponent<RigidBody2DComponent>();
    if (!rigidBody || !rigidBody->RuntimeBody)
        return;
    AddCircleFixture(*rigidBody->RuntimeBody, entity.GetComponent<CircleCollider2DComponent>(), transform.Scale,
                     {0.0f, 0.0f});
}

} // namespace Tovin
