#pragma once

#include <memory>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include "Tovin/Physics/PhysicsScene.h"

class btBroadphaseInterface;
class btCollisionObject;
class btPersistentManifold;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btSequentialImpulseConstraintSolver;

namespace Tovin {

class BulletBody;

// One (body, child shape) an overlap touched and the depth of its deepest point so far.
struct BulletOverlapKey {
    const btCollisionObject* Body = nullptr;
    int Child = -1;
    float Depth = 0.0f;
};

// Decides which broad-phase pairs Bullet considers: at least one body must be dynamic, and the two
// layers (kept in the objects' user index) must collide by the layer table.
class BulletLayerPairFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

// The Bullet world of a running scene: a discrete dynamics world (default collision configuration,
// dispatcher, dynamic AABB tree broad phase, sequential impulse solver). One exists at a time; bodies
// reach it through GetCurrent. Each step is one internal Bullet step of the tick's length, on the main
// thread.
class BulletScene final : public PhysicsScene {
public:
    // Bullet keeps no limit of its own; this one is counted here.
    static constexpr uint32_t MaxBodies = 20240;

    explicit BulletScene(Scene* scene);
    ~BulletScene() override;

    using PhysicsScene::AddBodiesInBulk;
    using PhysicsScene::PostSimulate;
    using PhysicsScene::PreSimulate;
    using PhysicsScene::Simulate;

    void Destroy() override;
    void Simulate(float ts) override;
    glm::vec3 GetGravity() const override;
    void SetGravity(const glm::vec3& gravity) override;
    Ref<PhysicsBody> CreateBody(Entity entity, uint32_t mode) override;
    void DestroyBody(Entity entity) override;
    void SetBodyType(Entity entity, int32_t type) override;
    Ref<CharacterController> CreateCharacterController(Entity entity) override;
    void DestroyCharacterController(Entity entity) override;
    void AddBodiesInBulk() override {}
    void Teleport(Entity entity, const glm::vec3& position, const glm::quat& rotation, bool force) override;

    void AddBodiesInBulk(const StepContext& context) override;
    void PreSimulate(const StepContext& context) override;
    void Simulate(const StepContext& context) override;
    void StepEnd(const StepContext& context) override;
    void PostSimulate(const StepContext& context) override;
    void SyncBodyTransform(PhysicsBody* body) override;

    // BulletQueries.cpp.
    bool CastRay(const RayCastInfo& info, SceneQueryHit& hit) override;
    bool CastShape(const ShapeCastInfo& info, SceneQueryHit& hit) override;
    uint32_t OverlapShape(const ShapeOverlapInfo& info, SceneQueryHit** hits) override;
    // The overlap into the given lists, emptied first; OverlapShape passes the scene's kept ones.
    uint32_t OverlapShapeInto(const ShapeOverlapInfo& info, std::vector<SceneQueryHit>& hits, std::vector<BulletOverlapKey>& keys);

    // The native body (a character's inner body) of the entity in this world, or null.
    const btCollisionObject* FindNativeObject(UUID entityID) const;

    // The live world, or null.
    static BulletScene* GetCurrent();
    btDiscreteDynamicsWorld* GetWorld() const { return m_World.get(); }

    // Counts a native body against MaxBodies; false when the world is full.
    bool ReserveBody();
    void ReleaseBody();

    // The contact callback that combines the touched shapes' materials (friction product, larger
    // restitution); Bullet has one per process.
    static void InstallMaterialCallback();
    static void RemoveMaterialCallback();

    // Bullet's begin and end callbacks of persistent manifolds (one per touching body and child shape pair),
    // turned into contact events of the current world; Bullet has one pair per process.
    static void InstallContactCallbacks();
    static void RemoveContactCallbacks();
    // The body's manifolds are released while it leaves the world: they end without an event.
    void SetLeavingBody(const btCollisionObject* body) { m_LeavingBody = body; }

private:
    static void OnContactStarted(btPersistentManifold* const& manifold);
    static void OnContactEnded(btPersistentManifold* const& manifold);
    void RecordManifold(const btPersistentManifold& manifold, bool began);

    static void OnPreTick(btDynamicsWorld* world, float timeStep);
    static void OnPostTick(btDynamicsWorld* world, float timeStep);
    void WriteBackCharacters();
    void WriteBackActiveBodies();

    BulletLayerPairFilter m_PairFilter;
    std::unique_ptr<btDefaultCollisionConfiguration> m_CollisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    uint32_t m_NativeBodyCount = 0;
    const btCollisionObject* m_LeavingBody = nullptr;
    std::vector<SceneQueryHit> m_OverlapHits;
    std::vector<BulletOverlapKey> m_OverlapKeys;
    bool m_Destroying = false;
};

} // namespace Tovin
