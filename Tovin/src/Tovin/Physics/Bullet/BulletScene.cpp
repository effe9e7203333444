/*
 * Owns the Bullet world and keeps it in step with the entities: characters move first, then the
 * world takes a step, then the new poses go into the transform components. Bodies and controllers
 * sit in two maps keyed by entity id, and native objects carry the same id in their user pointer,
 * which leads contacts and write-back to the entity. Bullet's contact callbacks are globals
 * without a context argument, so they find the scene through one file-wide pointer, and only one
 * scene may exist at a time.
 */
#include "Tovin/Physics/Bullet/BulletScene.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "Tovin/Core/LiveReferences.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Timestep.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Bullet/BulletBody.h"
#include "Tovin/Physics/Bullet/BulletCharacterController.h"
#include "Tovin/Physics/Bullet/BulletMath.h"
#include "Tovin/Project/PhysicsLayer.h"
#include "Tovin/Physics/PhysicsScriptHooks.h"
#include "Tovin/Project/PhysicsSettings.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

// Set by the constructor and cleared by Destroy; null in between, which the contact callbacks
// check for.
BulletScene* s_Current = nullptr;

// A material on the touched shape wins over the object's own values, so the children of one
// compound can differ in friction and restitution.
void ReadMaterial(const btCollisionObjectWrapper* wrapper, float& friction, float& restitution)
{
    const auto* shape = static_cast<const PhysicsShape*>(wrapper->getCollisionShape()->getUserPointer());
    if (shape) {
        if (const ColliderMaterial* material = shape->GetMaterial()) {
            friction = material->Friction;
            restitution = material->Restitution;
            return;
        }
    }
    friction = wrapper->getCollisionObject()->getFriction();
    restitution = wrapper->getCollisionObject()->getRestitution();
}

// Bullet hands over the touched child shapes; each carries its engine shape in the user pointer.
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                      const btCollisionObjectWrapper* second, int, int)
{
    float friction0, restitution0, friction1, restitution1;
    ReadMaterial(first, friction0, restitution0);
    ReadMaterial(second, friction1, restitution1);
    // Friction 0.5 against 0.6 gives 0.3, and a single frictionless side makes the contact
    // frictionless. For restitution the bouncier side counts: 0.1 against 0.4 gives 0.4.
    point.m_combinedFriction = friction0 * friction1;
    point.m_combinedRestitution = std::max(restitution0, restitution1);
    return true;
}

UUID EntityIDOf(const btCollisionObject* object) { return UUID(uint64_t(reinterpret_cast<uintptr_t>(object->getUserPointer()))); }

// An unchecked cast, which holds because CreateBody puts nothing but BulletBody objects into the
// map.
BulletBody* AsBullet(const Ref<PhysicsBody>& body) { return static_cast<BulletBody*>(body.Raw()); }

BulletCharacterController* AsBullet(const Ref<CharacterController>& controller)
{
    return static_cast<BulletCharacterController*>(controller.Raw());
}

} // namespace

// Decides on a pair before any contact is computed. The user index of a native object holds its
// physics layer.
bool BulletLayerPairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    // Neither body of such a pair can be pushed by the other, so it is dropped before the layers
    // are asked.
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject())
        return false;
    return PhysicsLayerManager::ShouldCollide(uint32_t(a->getUserIndex()), uint32_t(b->getUserIndex()));
}

BulletScene::BulletScene(Scene* scene) : PhysicsScene(scene)
{
    // Checked before the pointer is set, since a second scene would take over the contacts of the
    // first.
    TV_CORE_VERIFY(s_Current == nullptr, "Shouldn't have multiple instances of a physics scene!");
    s_Current = this;

    // Built from the bottom up, because the dispatcher keeps a pointer to the configuration and
    // the world keeps pointers to all the parts; Destroy releases them in reverse.
    m_CollisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
    m_Dispatcher = std::make_unique<btCollisionDispatcher>(m_CollisionConfiguration.get());
    m_Broadphase = std::make_unique<btDbvtBroadphase>();
    // Installed before any body enters the broadphase, because Bullet asks the filter when it
    // forms a pair.
    m_Broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&m_PairFilter);
    m_Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_World = std::make_unique<btDiscreteDynamicsWorld>(m_Dispatcher.get(), m_Broadphase.get(), m_Solver.get(),
                                                        m_CollisionConfiguration.get());
    const PhysicsSettings& settings = PhysicsSettings::Get();
    m_World->setGravity(ToBullet(settings.Gravity));
    // Bullet has no position iterations; its split impulse corrects penetration instead.
    m_World->getSolverInfo().m_numIterations = int(settings.VelocitySolverIterations);
    // Room for the usual overlap query without a new allocation; the lists still grow beyond it.
    m_OverlapHits.reserve(50);
    m_OverlapKeys.reserve(50);
    // The last argument selects the moment: true runs the hook before a tick, false after it. Both
    // hooks get this scene back from the world's user info.
    m_World->setInternalTickCallback(OnPreTick, this, true);
    m_World->setInternalTickCallback(OnPostTick, this, false);

    // Comes after the gravity, the pair filter and the tick hooks are in place; the message below
    // counts what is in the maps afterwards.
    CreateRigidBodies();
    CreateCharacterControllers();
    TV_CORE_INFO_TAG("Physics", "Bullet {}.{} world: {} bodies, {} characters, gravity ({}, {}, {})", BT_BULLET_VERSION / 100,
                     BT_BULLET_VERSION % 100, m_BodyMap.size(), m_ControllerMap.size(), settings.Gravity.x,
                     settings.Gravity.y, settings.Gravity.z);
}

BulletScene::~BulletScene() { Destroy(); }

BulletScene* BulletScene::GetCurrent() { return s_Current; }

// A second call returns at once because the world is gone by then, so the destructor can follow an
// explicit Destroy.
void BulletScene::Destroy()
{
    if (!m_World)
        return;
    // Removing bodies ends their contacts, and Bullet reports that; the flag makes RecordManifold
    // ignore those ends.
    m_Destroying = true;
    // The native objects are removed explicitly while the world still exists. Clearing the map
    // alone would not do it, since others may hold references to the controllers and bodies.
    for (auto& [id, controller] : m_ControllerMap)
        AsBullet(controller)->RemoveInnerBody();
    m_ControllerMap.clear();
    for (auto& [id, body] : m_BodyMap)
        AsBullet(body)->DestroyNativeBody();
    m_BodyMap.clear();
    // Holds raw pointers to the bodies just released, so none may remain.
    m_PendingTransformSyncs.clear();
    // The world goes first because it uses the parts released after it.
    m_World.reset();
    m_Solver.reset();
    m_Broadphase.reset();
    m_Dispatcher.reset();
    m_CollisionConfiguration.reset();
    if (s_Current == this)
        s_Current = nullptr;
}

// Refuses once MaxBodies is reached and then leaves the count as it was, so ReleaseBody belongs
// only to a call that returned true.
bool BulletScene::ReserveBody()
{
    if (m_NativeBodyCount >= MaxBodies)
        return false;
    m_NativeBodyCount++;
    return true;
}

void BulletScene::ReleaseBody() { m_NativeBodyCount--; }

// The callback is global to Bullet, which calls it only for pairs where at least one object has
// the CF_CUSTOM_MATERIAL_CALLBACK flag.
void BulletScene::InstallMaterialCallback() { gContactAddedCallback = CombineMaterials; }

// Bullet reports a start when a manifold gets its first contact point and an end when it loses its
// last, not for each point.
void BulletScene::InstallContactCallbacks()
{
    gContactStartedCallback = OnContactStarted;
    gContactEndedCallback = OnContactEnded;
}

void BulletScene::RemoveContactCallbacks()
{
    gContactStartedCallback = nullptr;
    gContactEndedCallback = nullptr;
}

void BulletScene::OnContactStarted(btPersistentManifold* const& manifold)
{
    if (s_Current)
        s_Current->RecordManifold(*manifold, true);
}

void BulletScene::OnContactEnded(btPersistentManifold* const& manifold)
{
    if (s_Current)
        s_Current->RecordManifold(*manifold, false);
}

// Only while the script engine's scene plays; a pair with a sensor is a trigger contact.
void BulletScene::RecordManifold(const btPersistentManifold& manifold, bool began)
{
    // Tested before the script side is asked, as Destroy can run when that scene is no longer
    // playing.
    if (m_Destroying)
        return;
    Scene* context = PhysicsScriptHooks::GetScriptSide().ScriptScene();
    if (!context || !context->IsPlaying())
        return;
    const btCollisionObject* first = manifold.getBody0();
    const btCollisionObject* second = manifold.getBody1();
    // Ends that involve the leaving body are dropped here, while its begins still pass.
    if (!began && (first == m_LeavingBody || second == m_LeavingBody))
        return;
    // The flags are joined with OR, so one sensor is enough to make the contact a trigger.
    const bool trigger = ((first->getCollisionFlags() | second->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    ContactType type;
    if (began)
        type = trigger ? ContactType::TriggerBegin : ContactType::CollisionBegin;
    else
        type = trigger ? ContactType::TriggerEnd : ContactType::CollisionEnd;
    RecordContact(type, EntityIDOf(first), EntityIDOf(second));
}

void BulletScene::RemoveMaterialCallback() { gContactAddedCallback = nullptr; }

// Runs ahead of the tick's collision and solver work, so the damping already shows in the
// velocities they use.
void BulletScene::OnPreTick(btDynamicsWorld* world, float timeStep)
{
    auto* scene = static_cast<BulletScene*>(world->getWorldUserInfo());
    for (auto& [id, body] : scene->m_BodyMap)
        AsBullet(body)->ApplyDamping(timeStep);
}

// Runs once the tick has moved the bodies, so the clamp bounds the speed with which the next tick
// starts.
void BulletScene::OnPostTick(btDynamicsWorld* world, float)
{
    auto* scene = static_cast<BulletScene*>(world->getWorldUserInfo());
    for (auto& [id, body] : scene->m_BodyMap)
        AsBullet(body)->ClampVelocities();
}

void BulletScene::Simulate(float ts)
{
    // The negated comparison turns away zero, negative and NaN steps alike.
    if (!m_World || !(ts > 0.0f))
        return;
    for (auto& [id, controller] : m_ControllerMap)
        controller->Simulate(ts);
    // With zero substeps Bullet takes one tick of the full length instead of fixed ones: a ts of
    // 0.02 is one tick of 0.02, not 1/60 and a remainder. The tick hooks therefore run once.
    m_World->stepSimulation(ts, 0);
    WriteBackCharacters();
    WriteBackActiveBodies();
}

void BulletScene::WriteBackCharacters()
{
    for (auto& [id, controller] : m_ControllerMap) {
        Entity entity = m_Scene->GetEntityWithUUID(id);
        TransformComponent& transform = entity.GetComponent<TransformComponent>();
        // Physics does not change the scale, so it is put back after the conversion, whatever that
        // made of it.
        const glm::vec3 scale = transform.Scale;
        // Has to be read before the world rotation overwrites it, so that the animation call
        // compares two local rotations.
        const glm::quat before = transform.Rotation;
        // The component holds a world-space pose from here until ConvertToLocalSpace turns it into
        // one relative to the parent.
        transform.Translation = AsBullet(controller)->GetPosition();
        transform.SetRotation(AsBullet(controller)->GetCharacterRotation());
        m_Scene->ConvertToLocalSpace(entity);
        // Fetched again after the conversion instead of trusting the earlier reference.
        TransformComponent& local = entity.GetComponent<TransformComponent>();
        local.Scale = scale;
        AnimationComponent::ApplyEntityRotationChange(entity, before, local.Rotation);
    }
}

// Only awake dynamic bodies: static ones never move, kinematic ones follow their entities instead.
void BulletScene::WriteBackActiveBodies()
{
    btAlignedObjectArray<btRigidBody*>& bodies = m_World->getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); i++) {
        btRigidBody* native = bodies[i];
        if (native->isKinematicObject() || !native->isActive())
            continue;
        const UUID id = EntityIDOf(native);
        Entity entity = m_Scene->TryGetEntityWithUUID(id);
        // A body may still be in the world when its entity cannot be found; it is skipped, not
        // treated as an error.
        if (!entity.IsValid())
            continue;
        // Native bodies whose id has no entry in the body map are passed over.
        auto found = m_BodyMap.find(id);
        if (found == m_BodyMap.end())
            continue;
        const PhysicsBody& body = *found->second;
        TransformComponent& transform = entity.GetComponent<TransformComponent>();
        const glm::vec3 scale = transform.Scale;
        const glm::quat before = transform.Rotation;
        transform.Translation = body.GetTranslation();
        // The rotation is left alone only when all its axes are locked; with one or two locked the
        // comparison fails and it is written as usual.
        if ((body.GetLockedAxes() & LockedAxes::Rotation) != LockedAxes::Rotation)
            transform.SetRotation(body.GetRotation());
        m_Scene->ConvertToLocalSpace(entity);
        TransformComponent& local = entity.GetComponent<TransformComponent>();
        local.Scale = scale;
        AnimationComponent::ApplyEntityRotationChange(entity, before, local.Rotation);
    }
}

glm::vec3 BulletScene::GetGravity() const { return m_World ? ToGlm(m_World->getGravity()) : glm::vec3(0.0f); }

// Bullet's world gravity skips sleeping bodies: each body takes it here, so a sleeping one falls once woken.
void BulletScene::SetGravity(const glm::vec3& gravity)
{
    if (!m_World)
        return;
    // The world's value serves GetGravity and bodies added later; the loop reaches those already
    // in the map.
    m_World->setGravity(ToBullet(gravity));
    for (auto& [id, body] : m_BodyMap)
        AsBullet(body)->OnWorldGravityChanged(gravity);
}

Ref<PhysicsBody> BulletScene::CreateBody(Entity entity, uint32_t mode)
{
    if (!entity.HasComponent<CompoundColliderComponent>() && !entity.HasComponent<BoxColliderComponent>() &&
        !entity.HasComponent<SphereColliderComponent>() && !entity.HasComponent<CapsuleColliderComponent>() &&
        !entity.HasComponent<MeshColliderComponent>()) {
        TV_CONSOLE_LOG_ERROR("Entity does not have a collider component!");
        return nullptr;
    }
    const UUID id = entity.GetUUID();
    // A second call returns the body that is already there and ignores the mode given with it.
    if (Ref<PhysicsBody> existing = GetEntityBodyByID(id))
        return existing;
    Ref<BulletBody> body = Ref<BulletBody>::Create(*this, entity);
    // The native body can fail to come about; the new object is then dropped and the map stays as
    // it was.
    if (!body->HasNativeBody())
        return nullptr;
    // Modes 0 and 1 enter the world at once. With a higher mode the body is found in the map but
    // takes no part in the simulation yet.
    if (mode <= 1)
        body->AddToWorld();
    m_BodyMap[id] = body;
    return body;
}

void BulletScene::DestroyBody(Entity entity)
{
    auto found = m_BodyMap.find(entity.GetUUID());
    if (found == m_BodyMap.end())
        return;
    PhysicsBody* raw = found->second.Raw();
    // The pending list keeps raw pointers, so the entry must go before the map gives up what may
    // be the last reference.
    std::erase(m_PendingTransformSyncs, raw);
    // Done by hand because a caller may still hold the body; it then lives on without a native
    // part.
    AsBullet(found->second)->DestroyNativeBody();
    m_BodyMap.erase(found);
}

void BulletScene::SetBodyType(Entity entity, int32_t type)
{
    Ref<PhysicsBody> body = GetEntityBodyByID(entity.GetUUID());
    if (!body) {
        TV_CONSOLE_LOG_ERROR("Entity does not have a body component!");
        return;
    }
    TV_CORE_VERIFY(AsBullet(body)->HasNativeBody());
    AsBullet(body)->SetMotionType(type);
}

Ref<CharacterController> BulletScene::CreateCharacterController(Entity entity)
{
    TV_CORE_VERIFY(entity.HasComponent<CharacterControllerComponent>());
    const bool hasPrimitive = entity.HasComponent<BoxColliderComponent>() || entity.HasComponent<SphereColliderComponent>() ||
                              entity.HasComponent<CapsuleColliderComponent>();
    // A compound collider alone does not qualify, and a mesh collider rules the entity out even
    // beside a box.
    if (!hasPrimitive || entity.HasComponent<MeshColliderComponent>()) {
        if (entity.HasComponent<TagComponent>())
            TV_CONSOLE_LOG_ERROR("Entity '{}' does not have a valid collider component for a character controller!",
                                 entity.GetComponent<TagComponent>().Tag);
        else
            TV_CONSOLE_LOG_ERROR("Entity {} does not have a valid collider component for a character controller!",
                                 uint64_t(entity.GetUUID()));
        return nullptr;
    }
    // The callback captures this scene, so the controller must not report contacts once the scene
    // is gone.
    Ref<BulletCharacterController> controller = Ref<BulletCharacterController>::Create(
        *this, entity, [this](ContactType type, UUID self, UUID other) { RecordContact(type, self, other); });
    // The shape reported why it could not be built.
    if (!controller->HasShape())
        return nullptr;
    // Creates an empty slot for a new entity. A filled one means the controller is being replaced,
    // and the old inner body has to leave the world even if someone still holds that controller.
    Ref<CharacterController>& slot = m_ControllerMap[entity.GetUUID()];
    if (slot)
        AsBullet(slot)->RemoveInnerBody();
    slot = controller;
    return controller;
}

void BulletScene::DestroyCharacterController(Entity entity)
{
    auto found = m_ControllerMap.find(entity.GetUUID());
    if (found == m_ControllerMap.end())
        return;
    AsBullet(found->second)->RemoveInnerBody();
    m_ControllerMap.erase(found);
}

// The body map is asked first, so an entity found in both maps yields its body. Null means that
// the entity has no native object here.
const btCollisionObject* BulletScene::FindNativeObject(UUID entityID) const
{
    auto body = m_BodyMap.find(entityID);
    if (body != m_BodyMap.end())
        return AsBullet(body->second)->GetNativeBody();
    auto controller = m_ControllerMap.find(entityID);
    if (controller != m_ControllerMap.end())
        return AsBullet(controller->second)->GetInnerBody();
    return nullptr;
}


// Affects entities with a body only; for others, including those with just a character controller,
// nothing happens. The last argument is not used.
void BulletScene::Teleport(Entity entity, const glm::vec3& position, const glm::quat& rotation, bool)
{
    if (Ref<PhysicsBody> body = GetEntityBodyByID(entity.GetUUID()))
        AsBullet(body)->Teleport(position, rotation);
}

void BulletScene::AddBodiesInBulk(const StepContext&) { AddBodiesInBulk(); }

// The context overloads turn the step's whole nanoseconds into the float that the plain overloads
// work with.
void BulletScene::PreSimulate(const StepContext& context) { PreSimulate(float(Timestep::FromNanoseconds(context.StepNanoseconds))); }

void BulletScene::Simulate(const StepContext& context) { Simulate(float(Timestep::FromNanoseconds(context.StepNanoseconds))); }

// Nothing is left to do here, since Simulate has already written the poses back.
void BulletScene::StepEnd(const StepContext&) {}

void BulletScene::PostSimulate(const StepContext&) { PostSimulate(); }

void BulletScene::SyncBodyTransform(PhysicsBody* body)
{
    // The pointer may belong to a body that has since been deleted, so it is looked up among the
    // live references before anything is read through it.
    if (!body || !LiveReferences::Contains(body))
        return;
    auto* bullet = static_cast<BulletBody*>(body);
    Entity owner = body->GetEntity();
    if (!owner.IsValid() || !bullet->HasNativeBody())
        return;
    // The entity is found through the id in the native body, which is why the native body must
    // exist.
    Entity entity = m_Scene->GetEntityWithUUID(EntityIDOf(bullet->GetNativeBody()));
    TransformComponent& transform = entity.GetComponent<TransformComponent>();
    const glm::vec3 scale = transform.Scale;
    transform.Translation = body->GetTranslation();
    // Unlike the write-back after a step, this also serves sleeping and kinematic bodies, writes
    // the rotation whatever axes are locked and does not tell the animation component.
    transform.SetRotation(body->GetRotation());
    m_Scene->ConvertToLocalSpace(entity);
    entity.GetComponent<TransformComponent>().Scale = scale;
}

} // namespace Tovin
