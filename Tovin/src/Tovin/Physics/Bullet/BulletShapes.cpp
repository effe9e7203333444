/*
 * Turns an entity's collider components into native Bullet shapes, with scale, volume and density
 * worked out on the way. Each box, sphere, capsule and mesh constructor reads the component and
 * the world scale, checks them, and hands out a compound through GetShape. A constructor that
 * rejects its input logs an error and returns early, so callers have to expect a null GetShape.
 * Compounds work in two stages: children are collected first, then Create joins their native
 * shapes into one. Bullet holds plain pointers throughout, so the engine shapes own the native
 * parts and must outlive whatever uses them.
 */
#include "Tovin/Physics/Bullet/BulletShapes.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Math/Math.h"
#include "Tovin/Physics/Bullet/BulletCookedShapes.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Bullet/BulletMath.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

// The margin Bullet keeps inside a box's half extents; a box must be larger than it on every axis.
constexpr float BoxConvexRadius = 0.01f;

// Takes the scale from the world-space transform rather than the entity's own component, so the
// scale of parents counts too. The entity must belong to a scene.
glm::vec3 WorldScale(Entity entity)
{
    Scene* scene = entity.GetScene();
    TV_CORE_VERIFY(scene, "No scene active?");
    return scene->GetWorldSpaceTransform(entity).Scale;
}

// Zero volume gives density 0 instead of a division by zero. A mass of 10 in a volume of 2 gives
// 5.
float DensityOf(float mass, float volume) { return volume > 0.0f ? mass / volume : 0.0f; }

// The mesh collider asset of the entity's component; the caller has checked that it exists.
Ref<MeshColliderAsset> ColliderAssetOf(const MeshColliderComponent& component)
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(component.ColliderHandle);
    TV_CORE_VERIFY(asset && asset->GetAssetType() == AssetType::MeshCollider);
    return asset.As<MeshColliderAsset>();
}

// A matrix that cannot be decomposed falls back to no translation, no rotation and scale 1, so the
// outputs are set on both paths.
void SplitTransform(const glm::mat4& transform, glm::vec3& translation, glm::quat& rotation, glm::vec3& scale)
{
    if (!Math::DecomposeTransform(transform, translation, rotation, scale)) {
        translation = glm::vec3(0.0f);
        rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        scale = glm::vec3(1.0f);
    }
}

// The volume of the scaled hull of the points grown by the margin (Bullet does not scale the margin),
// to the first order: hull volume plus surface times margin.
float HullVolume(const std::vector<glm::vec3>& points, const glm::vec3& scale, float margin)
{
    // Fewer than four points cannot enclose a volume, and the size test also keeps points[0] from
    // being read on an empty list. A negative result from compute means no hull was made.
    btConvexHullComputer hull;
    if (points.size() < 4 || hull.compute(&points[0].x, int(sizeof(glm::vec3)), int(points.size()), 0.0f, 0.0f) < 0.0f)
        return 0.0f;
    double area = 0.0;
    // The area is measured on the scaled hull while the margin stays as it is. A unit cube with
    // margin 0.01 has volume 1 and area 6, giving 1 + 6 * 0.01 = 1.06.
    const double volume = ComputedHullVolume(hull, ToBullet(scale), &area);
    return float(volume + area * margin);
}

} // namespace

// Defined here because the header only forward-declares the Bullet types, and unique_ptr needs the
// complete type to delete them.
BulletPrimitive::BulletPrimitive() = default;
BulletPrimitive::~BulletPrimitive() = default;

// Takes ownership of the primitive. The compound does not own its child, so Primitive has to live
// as long as Wrapper; the member order in the header destroys Wrapper first.
void BulletPrimitive::Wrap(PhysicsShape* owner, btConvexInternalShape* primitive, const glm::vec3& offset)
{
    Primitive.reset(primitive);
    primitive->setUserPointer(owner);
    Wrapper = std::make_unique<btCompoundShape>(false, 1);
    btTransform placement;
    placement.setIdentity();
    placement.setOrigin(ToBullet(offset));
    Wrapper->addChildShape(placement, primitive);
    Wrapper->setUserPointer(owner);
}

BulletBoxShape::BulletBoxShape(Entity entity, float mass) : BoxShape(entity, ShapeType::Box)
{
    const glm::vec3 scale = WorldScale(entity);
    const BoxColliderComponent& collider = entity.GetComponent<BoxColliderComponent>();
    // The absolute value keeps the extents positive under a mirrored scale. The offset further
    // down keeps its sign, so a mirrored box still moves to the mirrored side.
    m_HalfSize = glm::abs(collider.HalfSize * scale);
    m_Volume = 8.0f * m_HalfSize.x * m_HalfSize.y * m_HalfSize.z;
    m_Density = DensityOf(mass, m_Volume);
    m_Native.Material = {collider.Friction, collider.Restitution};
    // The smallest axis decides, and a half size of exactly 0.01 is refused as well. A refused box
    // keeps its half size, density and material, but its volume returns to 0 and GetShape gives
    // null.
    if (std::min({m_HalfSize.x, m_HalfSize.y, m_HalfSize.z}) <= BoxConvexRadius) {
        TV_CORE_ERROR_TAG("Physics", "Failed to create BoxShape. Error: {}", "Invalid convex radius");
        m_Volume = 0.0f;
        return;
    }
    auto* box = new btBoxShape(ToBullet(m_HalfSize));
    // Bullet takes a box's margin inwards, so the outer size stays at m_HalfSize.
    box->setMargin(BoxConvexRadius);
    m_Native.Wrap(this, box, collider.Offset * scale);
}

btCollisionShape* BulletBoxShape::GetShape(uint32_t) const { return m_Native.Wrapper.get(); }

BulletSphereShape::BulletSphereShape(Entity entity, float mass) : SphereShape(entity, ShapeType::Sphere)
{
    const glm::vec3 scale = WorldScale(entity);
    const SphereColliderComponent& collider = entity.GetComponent<SphereColliderComponent>();
    // A sphere cannot be stretched, so one factor scales the radius: scale (1, 2, 3) with radius
    // 0.5 gives 1.5.
    m_Radius = std::abs(std::max({scale.x, scale.y, scale.z})) * collider.Radius;
    m_Volume = 4.1887903f * m_Radius * m_Radius * m_Radius;
    m_Density = DensityOf(mass, m_Volume);
    m_Native.Material = {collider.Friction, collider.Restitution};
    // Written as a negated comparison so that NaN is refused along with zero and negative radii.
    if (!(m_Radius > 0.0f)) {
        TV_CORE_ERROR_TAG("Physics", "Failed to create SphereShape. Error: {}", "Invalid radius");
        m_Volume = 0.0f;
        return;
    }
    m_Native.Wrap(this, new btSphereShape(m_Radius), collider.Offset * scale);
}

btCollisionShape* BulletSphereShape::GetShape(uint32_t) const { return m_Native.Wrapper.get(); }

BulletCapsuleShape::BulletCapsuleShape(Entity entity, float mass) : CapsuleShape(entity, ShapeType::Capsule)
{
    const glm::vec3 scale = WorldScale(entity);
    const CapsuleColliderComponent& collider = entity.GetComponent<CapsuleColliderComponent>();
    // Only x and z widen the capsule and only y lengthens it, so the caps stay round under uneven
    // scale.
    m_Radius = std::abs(std::max(scale.x, scale.z)) * collider.Radius;
    m_HalfHeight = std::abs(scale.y * collider.HalfHeight);
    // Two half-sphere caps plus the cylinder between them, with the common factor of pi times
    // radius squared taken out.
    m_Volume = 3.1415927f * m_Radius * m_Radius * (1.3333334f * m_Radius + 2.0f * m_HalfHeight);
    m_Density = DensityOf(mass, m_Volume);
    m_Native.Material = {collider.Friction, collider.Restitution};
    if (!(m_Radius > 0.0f) || m_HalfHeight < 0.0f) {
        TV_CORE_ERROR_TAG("Physics", "Failed to create CapsuleShape. Error: {}", "Invalid radius");
        m_Volume = 0.0f;
        return;
    }
    // Bullet expects the full distance between the cap centres, without the caps. Radius 0.5 and
    // half height 1 pass 2 here and stand 3 tall.
    m_Native.Wrap(this, new btCapsuleShape(m_Radius, 2.0f * m_HalfHeight), collider.Offset * scale);
}

btCollisionShape* BulletCapsuleShape::GetShape(uint32_t) const { return m_Native.Wrapper.get(); }

BulletConvexMeshShape::BulletConvexMeshShape(Entity entity, float mass) : ConvexMeshShape(entity, ShapeType::ConvexMesh)
{
    const MeshColliderComponent& component = entity.GetComponent<MeshColliderComponent>();
    const Ref<MeshColliderAsset> asset = ColliderAssetOf(component);
    const glm::vec3 scale = WorldScale(entity);
    m_Material = {component.Friction, component.Restitution};

    // Convex shapes read the simple collider data; triangle meshes read the complex data of the
    // same asset.
    const MeshColliderData& data = PhysicsSystem::GetMeshCache().GetColliderData(asset).SimpleColliderData;
    if (component.SubmeshIndex >= data.Submeshes.size()) {
        TV_CORE_ERROR_TAG("Physics", "Entity '{}' mesh collider submesh {} out of range ({} entries)", entity.Name(),
                          component.SubmeshIndex, data.Submeshes.size());
        return;
    }
    const SubmeshColliderData& entry = data.Submeshes[component.SubmeshIndex];
    glm::vec3 translation, entryScale;
    glm::quat rotation;
    SplitTransform(entry.Transform, translation, rotation, entryScale);

    CookedConvex convex;
    CookedPayloadError error;
    if (entry.ColliderData.empty())
        error.What = "no cooked data for the submesh";
    // Emptiness is tested again so that the decoder is skipped and the message set just above
    // reaches the log.
    if (entry.ColliderData.empty() || !DecodeCookedConvex(entry.ColliderData, convex, error)) {
        TV_CORE_ERROR_TAG("Physics", "Failed to construct ConvexMesh: {}", error.What);
        return;
    }
    m_Hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update, which would otherwise run for each point; one
    // recalculation follows the loop.
    for (const glm::vec3& point : convex.Points)
        m_Hull->addPoint(ToBullet(point), false);
    m_Hull->recalcLocalAabb();
    m_Hull->setMargin(convex.Margin);
    const glm::vec3 total = entryScale * scale;
    // Comes after the points and the margin because setting the scale also recomputes the cached
    // bounds, which include the margin. Setting the margin alone does not refresh them.
    m_Hull->setLocalScaling(ToBullet(total));
    m_Hull->setUserPointer(this);
    // Uses the absolute scale so that a mirrored mesh measures the same as an unmirrored one.
    m_Volume = HullVolume(convex.Points, glm::abs(total), convex.Margin);
    m_Density = DensityOf(mass, m_Volume);

    m_Wrapper = std::make_unique<btCompoundShape>(false, 1);
    btTransform placement;
    placement.setIdentity();
    m_Wrapper->addChildShape(placement, m_Hull.get());
    m_Wrapper->setUserPointer(this);
}

BulletConvexMeshShape::~BulletConvexMeshShape() = default;

// Index 0 is the single valid one. The result is null if the constructor gave up.
btCollisionShape* BulletConvexMeshShape::GetShape(uint32_t index) const
{
    TV_CORE_VERIFY(index == 0);
    return m_Wrapper.get();
}

BulletTriangleMeshShape::BulletTriangleMeshShape(Entity entity) : TriangleMeshShape(entity, ShapeType::TriangleMesh)
{
    const MeshColliderComponent& component = entity.GetComponent<MeshColliderComponent>();
    const Ref<MeshColliderAsset> asset = ColliderAssetOf(component);
    const glm::vec3 scale = WorldScale(entity);
    const MeshColliderData& data = PhysicsSystem::GetMeshCache().GetColliderData(asset).ComplexColliderData;

    auto built = std::make_unique<btCompoundShape>(true, int(data.Submeshes.size()));
    for (const SubmeshColliderData& entry : data.Submeshes) {
        if (entry.ColliderData.empty())
            continue; // a submesh too small to collide
        CookedTriangles triangles;
        CookedPayloadError error;
        // One undecodable entry abandons the whole mesh, not just that submesh: m_Built stays null
        // and the submesh count stays 0.
        if (!DecodeCookedTriangles(entry.ColliderData, triangles, error)) {
            TV_CORE_ERROR_TAG("Physics", "Failed to construct TriangleMesh: {}", error.What);
            return;
        }
        // Within a part each member points into those declared before it, so the order in the
        // struct makes destruction run from the scaled shape back to the arrays.
        auto part = std::make_unique<Part>();
        part->Vertices.reserve(triangles.Vertices.size() * 3);
        for (const glm::vec3& vertex : triangles.Vertices)
            part->Vertices.insert(part->Vertices.end(), {vertex.x, vertex.y, vertex.z});
        part->Indices.assign(triangles.Indices.begin(), triangles.Indices.end());
        // Bullet reads the vertices and indices in place. Both vectors must be filled before their
        // addresses are taken and must not be resized afterwards.
        btIndexedMesh mesh;
        mesh.m_numTriangles = int(part->Indices.size() / 3);
        mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(part->Indices.data());
        mesh.m_triangleIndexStride = 3 * int(sizeof(int));
        mesh.m_numVertices = int(triangles.Vertices.size());
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(part->Vertices.data());
        mesh.m_vertexStride = 3 * int(sizeof(float));
        part->Arrays = std::make_unique<btTriangleIndexVertexArray>();
        part->Arrays->addIndexedMesh(mesh, PHY_INTEGER);
        // The tree is built over unscaled vertices; the scaled shape below applies the entry's and
        // the entity's scale on top of it.
        part->Tree = std::make_unique<btBvhTriangleMeshShape>(part->Arrays.get(), true, true);

        glm::vec3 translation, entryScale;
        glm::quat rotation;
        SplitTransform(entry.Transform, translation, rotation, entryScale);
        part->Scaled = std::make_unique<btScaledBvhTriangleMeshShape>(part->Tree.get(), ToBullet(entryScale * scale));
        part->Scaled->setUserPointer(this);
        built->addChildShape(btTransform(ToBullet(rotation), ToBullet(translation)), part->Scaled.get());
        // Moving the pointer leaves the part where it is on the heap, so the child pointer already
        // given to the compound remains valid.
        m_Parts.push_back(std::move(part));
    }
    // Reached with no children when the asset has no submeshes or when each of them was skipped as
    // empty.
    if (built->getNumChildShapes() == 0) {
        TV_CORE_ERROR_TAG("Physics", "Failed to construct TriangleMesh: {}", "no cooked submesh");
        m_Parts.clear();
        return;
    }
    built->setUserPointer(this);
    m_Built = std::move(built);
    // Counts the parts that were built, so five submeshes with two empty ones give 3. They all sit
    // in the one compound that GetShape returns.
    m_SubmeshCount = uint32_t(m_Parts.size());
}

BulletTriangleMeshShape::~BulletTriangleMeshShape()
{
    m_Built.reset(); // before the parts it points into
}

btCollisionShape* BulletTriangleMeshShape::GetShape(uint32_t index) const
{
    TV_CORE_VERIFY(index == 0);
    return m_Built.get();
}

BulletCompoundParts::BulletCompoundParts() = default;
BulletCompoundParts::~BulletCompoundParts() = default;

// Placement is fixed at this call; moving the child entity later does not change it. A collider on
// the compound's own entity sits at the origin. Another child's translation is multiplied by the
// compound's world scale: (1, 0, 0) under scale (2, 1, 1) becomes (2, 0, 0).
void BulletCompoundParts::Add(const PhysicsShape& compound, const Ref<PhysicsShape>& child)
{
    const Entity compoundEntity = compound.GetEntity();
    const glm::vec3 scale = WorldScale(compoundEntity);
    Entity childEntity = child->GetEntity();
    const TransformComponent& transform = childEntity.GetComponent<TransformComponent>();
    if (childEntity == compoundEntity)
        m_Children.push_back({glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), child});
    else
        m_Children.push_back({transform.Translation * scale, transform.Rotation, child});
}

// Works from the full child list, which is kept, so a repeated call rebuilds everything. Success
// frees the previous compound, so no body may still be using it. On failure the volume is 0 and
// m_Built is left as it was.
bool BulletCompoundParts::Build(PhysicsShape* owner, float& volume)
{
    auto built = std::make_unique<btCompoundShape>(true, int(m_Children.size()));
    volume = 0.0f;
    for (const Child& child : m_Children) {
        btCollisionShape* shape = child.Shape->GetShape(0);
        if (!shape)
            continue; // its factory reported why
        const btTransform placement(ToBullet(child.Rotation), ToBullet(child.Position));
        const ShapeType type = child.Shape->GetType();
        if (type == ShapeType::Box || type == ShapeType::Sphere || type == ShapeType::Capsule) {
            // A primitive's one-child wrapper is opened: its primitive joins this compound directly, so
            // contacts name the primitive and the mass spread sees its real offset.
            auto* wrapper = static_cast<btCompoundShape*>(shape);
            // The collider offset is applied inside the child's placement and turns with its
            // rotation. An unrotated child at (2, 0, 0) with offset (0, 1, 0) lands at (2, 1, 0).
            built->addChildShape(placement * wrapper->getChildTransform(0), wrapper->getChildShape(0));
        } else {
            // Other types join whole, so a mesh's own compound stays nested inside this one.
            built->addChildShape(placement, shape);
        }
        // A plain sum: where children overlap, the shared space is counted once for each of them.
        volume += child.Shape->GetVolume();
    }
    if (built->getNumChildShapes() == 0)
        return false;
    // Marks only the outer compound; the children keep the user pointers to their own engine
    // shapes.
    built->setUserPointer(owner);
    m_Built = std::move(built);
    return true;
}

btCollisionShape* BulletCompoundParts::GetBuilt() const { return m_Built.get(); }

void BulletImmutableCompoundShape::RemoveShape(const Ref<PhysicsShape>&)
{
    TV_CORE_VERIFY(false, "Cannot remove shape from an ImmutableCompoundShape!");
}

// Call after the children have been added; a shape added later has no effect on the native
// compound until the next Create.
void BulletImmutableCompoundShape::Create()
{
    if (!m_Parts.Build(this, m_Volume))
        TV_CORE_ERROR_TAG("Physics", "Failed to create Immutable Compound Shape. Error: {}", "Compound needs at least one sub shape");
}

void BulletMutableCompoundShape::Create()
{
    if (!m_Parts.Build(this, m_Volume))
        TV_CORE_ERROR_TAG("Physics", "Failed to create Mutable Compound Shape. Error: {}", "Compound needs at least one sub shape");
}

} // namespace Tovin
