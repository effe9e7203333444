#include "Tovin/Physics/Bullet/BulletShapes.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Bullet/BulletMath.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

// The margin Bullet keeps inside a box's half extents; a box must be larger than it on every axis.
constexpr float BoxConvexRadius = 0.01f;

glm::vec3 WorldScale(Entity entity)
{
    Scene* scene = entity.GetScene();
    TV_CORE_VERIFY(scene, "No scene active?");
    return scene->GetWorldSpaceTransform(entity).Scale;
}

float DensityOf(float mass, float volume) { return volume > 0.0f ? mass / volume : 0.0f; }

} // namespace

BulletPrimitive::BulletPrimitive() = default;
BulletPrimitive::~BulletPrimitive() = default;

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
    m_HalfSize = glm::abs(collider.HalfSize * scale);
    m_Volume = 8.0f * m_HalfSize.x * m_HalfSize.y * m_HalfSize.z;
    m_Density = DensityOf(mass, m_Volume);
    m_Native.Material = {collider.Friction, collider.Restitution};
    if (std::min({m_HalfSize.x, m_HalfSize.y, m_HalfSize.z}) <= BoxConvexRadius) {
        TV_CORE_ERROR_TAG("Physics", "Failed to create BoxShape. Error: {}", "Invalid convex radius");
        m_Volume = 0.0f;
        return;
    }
    auto* box = new btBoxShape(ToBullet(m_HalfSize));
    box->setMargin(BoxConvexRadius);
    m_Native.Wrap(this, box, collider.Offset * scale);
}

btCollisionShape* BulletBoxShape::GetShape(uint32_t) const { return m_Native.Wrapper.get(); }

BulletSphereShape::BulletSphereShape(Entity entity, float mass) : SphereShape(entity, ShapeType::Sphere)
{
    const glm::vec3 scale = WorldScale(entity);
    const SphereColliderComponent& collider = entity.GetComponent<SphereColliderComponent>();
    m_Radius = std::abs(std::max({scale.x, scale.y, scale.z})) * collider.Radius;
    m_Volume = 4.1887903f * m_Radius * m_Radius * m_Radius;
    m_Density = DensityOf(mass, m_Volume);
    m_Native.Material = {collider.Friction, collider.Restitution};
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
    m_Radius = std::abs(std::max(scale.x, scale.z)) * collider.Radius;
    m_HalfHeight = std::abs(scale.y * collider.HalfHeight);
    m_Volume = 3.1415927f * m_Radius * m_Radius * (1.3333334f * m_Radius + 2.0f * m_HalfHeight);
    m_Density = DensityOf(mass, m_Volume);
    m_Native.Material = {collider.Friction, collider.Restitution};
    if (!(m_Radius > 0.0f) || m_HalfHeight < 0.0f) {
        TV_CORE_ERROR_TAG("Physics", "Failed to create CapsuleShape. Error: {}", "Invalid radius");
        m_Volume = 0.0f;
        return;
    }
    m_Native.Wrap(this, new btCapsuleShape(m_Radius, 2.0f * m_HalfHeight), collider.Offset * scale);
}

btCollisionShape* BulletCapsuleShape::GetShape(uint32_t) const { return m_Native.Wrapper.get(); }

BulletCompoundParts::BulletCompoundParts() = default;
BulletCompoundParts::~BulletCompoundParts() = default;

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
            built->addChildShape(placement * wrapper->getChildTransform(0), wrapper->getChildShape(0));
        } else {
            built->addChildShape(placement, shape);
        }
        volume += child.Shape->GetVolume();
    }
    if (built->getNumChildShapes() == 0)
        return false;
    built->setUserPointer(owner);
    m_Built = std::move(built);
    return true;
}

btCollisionShape* BulletCompoundParts::GetBuilt() const { return m_Built.get(); }

void BulletImmutableCompoundShape::RemoveShape(const Ref<PhysicsShape>&)
{
    TV_CORE_VERIFY(false, "Cannot remove shape from an ImmutableCompoundShape!");
}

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
