/*
 * Each query builds a short-lived callback, lets Bullet run it over the world and turns what it
 * kept into SceneQueryHit records. Ray and sweep share one callback template that ends with the
 * nearest hit, while the overlap gathers a record per touched body and child in two parallel
 * lists. The entity of a hit comes from the native object's user pointer and its collider from the
 * shape's user pointer, so both must be set on whatever can be hit. Without a world the queries
 * report no hit.
 */
#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_set>

#include <btBulletDynamicsCommon.h>

#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Bullet/BulletBody.h"
#include "Tovin/Physics/Bullet/BulletMath.h"
#include "Tovin/Physics/Bullet/BulletScene.h"

// The scene queries of the Bullet world: rayTest, convexSweepTest and contactTest with callbacks that skip
// triggers and the excluded entities' bodies.
namespace Tovin {

namespace {

// Box query shapes keep this much of their half extents as Bullet's margin.
constexpr float QueryBoxMargin = 0.05f;

// The user pointer is the entity id itself stored as a number, not an address to follow.
UUID EntityOf(const btCollisionObject* object) { return UUID(uint64_t(reinterpret_cast<uintptr_t>(object->getUserPointer()))); }

// The native bodies a query must pass through.
class ExcludedBodies {
public:
    // Ids without a native object are passed over. The set is built anew for each query and
    // compares addresses only, so it must not outlive the bodies it names.
    ExcludedBodies(const BulletScene& scene, const std::vector<UUID>& entities)
    {
        for (UUID id : entities) {
            if (const btCollisionObject* native = scene.FindNativeObject(id))
                m_Objects.insert(native);
        }
    }
    // Sensors are never hit; neither is an excluded body.
    bool Accepts(const btCollisionObject* object) const
    {
        // The test for an empty set spares the hash lookup in queries that exclude nothing.
        return (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0 &&
               (m_Objects.empty() || !m_Objects.contains(object));
    }

private:
    std::unordered_set<const btCollisionObject*> m_Objects;
};

// The engine shape of the hit child (a compound's child), else of the object's own shape.
Ref<PhysicsShape> ShapeOf(const btCollisionObject* object, int childIndex)
{
    // For a shape that is no compound the index may be a triangle number, so it is used only after
    // the compound test.
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound() && childIndex >= 0) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        // A child without an engine shape falls back to the compound's own user pointer.
        if (childIndex < compound->getNumChildShapes() && compound->getChildShape(childIndex)->getUserPointer())
            shape = compound->getChildShape(childIndex);
    }
    return Ref<PhysicsShape>(static_cast<PhysicsShape*>(shape->getUserPointer()));
}

// Null for a shape type other than box, sphere and capsule.
std::unique_ptr<btConvexShape> MakeQueryShape(const ShapeOverlapInfo& info)
{
    std::unique_ptr<btConvexShape> shape;
    switch (info.Type) {
        case ShapeType::Box: {
            auto box = std::make_unique<btBoxShape>(ToBullet(info.HalfExtent));
            // The margin is taken out of the box, not added around it: a half extent of 0.5
            // becomes a core of 0.45 plus 0.05, and the outer size stays the same.
            box->setMargin(QueryBoxMargin);
            shape = std::move(box);
            break;
        }
        case ShapeType::Sphere: shape = std::make_unique<btSphereShape>(info.Radius); break;
        // Bullet's capsule height runs between the centres of the two caps: HalfHeight 0.5 and
        // Radius 0.25 give a height of 1.0 and a total length of 1.5.
        case ShapeType::Capsule: shape = std::make_unique<btCapsuleShape>(info.Radius, 2.0f * info.HalfHeight); break;
        default: break;
    }
    return shape;
}

// A closest-hit callback of Bullet's ray or sweep test that skips triggers and excluded bodies and keeps
// the hit child's index.
template <typename Closest, typename LocalResult>
class FilteredClosest final : public Closest {
public:
    // Keeps a reference to the excluded bodies, so the caller's object must live until the test
    // has run.
    FilteredClosest(const btVector3& from, const btVector3& to, const ExcludedBodies& excluded)
        : Closest(from, to), m_Excluded(excluded)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // Bullet's own group and mask test comes first; the proxy's client object is the collision
        // object it stands for.
        return Closest::needsCollision(proxy) && m_Excluded.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(LocalResult& result, bool normalInWorldSpace) override
    {
        // Bullet reports ever nearer hits, so the last index written belongs to the nearest one. A
        // hit without shape info must reset it to -1, or the child of a farther hit would remain.
        m_ChildIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return Closest::addSingleResult(result, normalInWorldSpace);
    }
    int m_ChildIndex = -1;

private:
    const ExcludedBodies& m_Excluded;
};

using RayCallback = FilteredClosest<btCollisionWorld::ClosestRayResultCallback, btCollisionWorld::LocalRayResult>;
using SweepCallback = FilteredClosest<btCollisionWorld::ClosestConvexResultCallback, btCollisionWorld::LocalConvexResult>;

// Keeps the deepest point per (body, child) in the scene's hit list.
class OverlapCallback final : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCallback(const btCollisionObject* query, const glm::vec3& origin, const ExcludedBodies& excluded,
                    std::vector<SceneQueryHit>& hits, std::vector<BulletOverlapKey>& keys)
        : m_Query(query), m_Origin(origin), m_Excluded(excluded), m_Hits(hits), m_Keys(keys)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return ContactResultCallback::needsCollision(proxy) &&
               m_Excluded.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int firstIndex,
                             const btCollisionObjectWrapper* second, int, int secondIndex) override
    {
        // Bullet may pass the query object on either side, so the hit body, its child index, the
        // normal and the point are all picked by this flag.
        const bool hitIsSecond = first->getCollisionObject() == m_Query;
        const btCollisionObject* body = hitIsSecond ? second->getCollisionObject() : first->getCollisionObject();
        const int child = hitIsSecond ? secondIndex : firstIndex;
        // The normal on the second object points from it towards the first: out of the hit body when that
        // is the second.
        const btVector3 normal = hitIsSecond ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        const btVector3 position = hitIsSecond ? point.m_positionWorldOnB : point.m_positionWorldOnA;
        // The distance is negative when the shapes overlap, so smaller means deeper: -0.10
        // replaces -0.02, while an equal or larger value is dropped below.
        const float depth = point.getDistance();

        auto found = std::find_if(m_Keys.begin(), m_Keys.end(), [&](const BulletOverlapKey& key) { return key.Body == body && key.Child == child; });
        if (found == m_Keys.end()) {
            // Key and hit are appended together, so the same position in both lists means the same
            // body and child.
            m_Keys.push_back({body, child, depth});
            m_Hits.emplace_back();
            // The append may have moved the keys in memory, so the iterator is taken anew.
            found = m_Keys.end() - 1;
        } else if (depth >= found->Depth) {
            return 0.0f;
        }
        found->Depth = depth;
        // Reached by a new pair and by a deeper point of a known one; the latter overwrites the
        // whole record, so its fields stem from a single contact point.
        SceneQueryHit& hit = m_Hits[size_t(found - m_Keys.begin())];
        hit.HitEntity = EntityOf(body);
        hit.Position = ToGlm(position);
        hit.Normal = glm::normalize(ToGlm(normal));
        // Measured from the query's origin to the contact point; the penetration depth is kept
        // only in the key.
        hit.Distance = glm::length(hit.Position - m_Origin);
        hit.HitCollider = ShapeOf(body, child);
        return 0.0f;
    }

private:
    const btCollisionObject* m_Query;
    // The lists and the excluded bodies belong to the caller and are only referenced here.
    glm::vec3 m_Origin;
    const ExcludedBodies& m_Excluded;
    std::vector<SceneQueryHit>& m_Hits;
    std::vector<BulletOverlapKey>& m_Keys;
};

void FillHit(SceneQueryHit& hit, const glm::vec3& origin, const glm::vec3& position, const btVector3& normal,
             const btCollisionObject* body, int child)
{
    hit.HitEntity = EntityOf(body);
    hit.Position = position;
    hit.Distance = glm::length(position - origin);
    hit.Normal = glm::normalize(ToGlm(normal));
    hit.HitCollider = ShapeOf(body, child);
}

} // namespace

bool BulletScene::CastRay(const RayCastInfo& info, SceneQueryHit& hit)
{
    constexpr float Largest = std::numeric_limits<float>::max();
    // The reset comes before the early returns, so after a miss the hit holds entity 0, the
    // largest float values and no collider.
    hit = {0, glm::vec3(Largest), glm::vec3(Largest), Largest, nullptr};
    // Written as a negated comparison so that a NaN length is refused as well as a zero one;
    // normalizing either would give no usable ray.
    if (!m_World || !(glm::length(info.Direction) > 0.0f))
        return false;
    // The length of Direction does not matter. With MaxDistance 20 a hit fraction of 0.25 lies 5
    // units along the ray.
    const glm::vec3 ray = glm::normalize(info.Direction) * info.MaxDistance;
    const ExcludedBodies excluded(*this, info.ExcludedEntities);
    RayCallback callback(ToBullet(info.Origin), ToBullet(info.Origin + ray), excluded);
    m_World->rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
    if (!callback.hasHit())
        return false;
    FillHit(hit, info.Origin, info.Origin + callback.m_closestHitFraction * ray, callback.m_hitNormalWorld,
            callback.m_collisionObject, callback.m_ChildIndex);
    return true;
}

// Leaves the hit untouched when it returns false, unlike CastRay, so only the return value tells
// whether the record is new.
bool BulletScene::CastShape(const ShapeCastInfo& info, SceneQueryHit& hit)
{
    // MakeQueryShape gives null for other types, and the sweep below dereferences its result.
    TV_CORE_VERIFY(info.Type <= ShapeType::Capsule, "Cannot cast mesh shapes!");
    std::unique_ptr<btConvexShape> shape = MakeQueryShape(info);
    if (!m_World || !(glm::length(info.Direction) > 0.0f))
        return false;
    const glm::vec3 sweep = glm::normalize(info.Direction) * info.MaxDistance;
    // Both ends have the identity rotation: a box is swept aligned to the world axes and a capsule
    // stands along Y.
    const btTransform from(btQuaternion::getIdentity(), ToBullet(info.Origin));
    const btTransform to(btQuaternion::getIdentity(), ToBullet(info.Origin + sweep));
    const ExcludedBodies excluded(*this, info.ExcludedEntities);
    SweepCallback callback(from.getOrigin(), to.getOrigin(), excluded);
    m_World->convexSweepTest(shape.get(), from, to, callback);
    if (!callback.hasHit())
        return false;
    // The position is where the shape's centre stands at the moment of contact, not the touched
    // point: a sweep of 10 units with fraction 0.3 puts it 3 units from the origin.
    FillHit(hit, info.Origin, info.Origin + callback.m_closestHitFraction * sweep, callback.m_hitNormalWorld,
            callback.m_hitCollisionObject, callback.m_ChildIndex);
    return true;
}

// The pointer leads into the scene's own list, which the next call clears and may move, so the
// caller has to use or copy the hits before that.
uint32_t BulletScene::OverlapShape(const ShapeOverlapInfo& info, SceneQueryHit** hits)
{
    OverlapShapeInto(info, m_OverlapHits, m_OverlapKeys);
    *hits = m_OverlapHits.data();
    return uint32_t(m_OverlapHits.size());
}

// Works on the caller's lists, so its results do not touch those that OverlapShape hands out. The
// keys are working data of the search, and both lists are cleared first because they must stay
// parallel.
uint32_t BulletScene::OverlapShapeInto(const ShapeOverlapInfo& info, std::vector<SceneQueryHit>& hits, std::vector<BulletOverlapKey>& keys)
{
    hits.clear();
    keys.clear();
    TV_CORE_VERIFY(info.Type <= ShapeType::Capsule, "Cannot overlap mesh shapes!");
    std::unique_ptr<btConvexShape> shape = MakeQueryShape(info);
    if (m_World) {
        // A temporary object that is never added to the world; it borrows the shape, which is
        // declared earlier and so outlives it.
        btCollisionObject query;
        query.setCollisionShape(shape.get());
        query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(info.Origin)));
        const ExcludedBodies excluded(*this, info.ExcludedEntities);
        OverlapCallback callback(&query, info.Origin, excluded, hits, keys);
        m_World->contactTest(&query, callback);
    }
    return uint32_t(hits.size());
}

} // namespace Tovin
