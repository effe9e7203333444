#pragma once

#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "Tovin/Physics/PhysicsShapes.h"

class btCompoundShape;
class btConvexInternalShape;

namespace Tovin {

// A box, sphere or capsule: the primitive sits in a one-child compound at the collider's scaled offset,
// and both native shapes point back to the engine shape.
struct BulletPrimitive {
    BulletPrimitive();
    ~BulletPrimitive();

    // Takes the built primitive and places it at offset; null leaves the shape unbuilt.
    void Wrap(PhysicsShape* owner, btConvexInternalShape* primitive, const glm::vec3& offset);

    ColliderMaterial Material;
    std::unique_ptr<btConvexInternalShape> Primitive;
    std::unique_ptr<btCompoundShape> Wrapper;
};

class BulletBoxShape final : public BoxShape {
public:
    BulletBoxShape(Entity entity, float mass);

    uint32_t GetNumShapes() const override { return 1; }
    btCollisionShape* GetShape(uint32_t index) const override;
    void SetMaterial(const ColliderMaterial& material) override { m_Native.Material = material; }
    const ColliderMaterial* GetMaterial() const override { return &m_Native.Material; }
    glm::vec3 GetHalfSize() const override { return m_HalfSize; }

private:
    BulletPrimitive m_Native;
    glm::vec3 m_HalfSize = {0.0f, 0.0f, 0.0f};
};

class BulletSphereShape final : public SphereShape {
public:
    BulletSphereShape(Entity entity, float mass);

    uint32_t GetNumShapes() const override { return 1; }
    btCollisionShape* GetShape(uint32_t index) const override;
    void SetMaterial(const ColliderMaterial& material) override { m_Native.Material = material; }
    const ColliderMaterial* GetMaterial() const override { return &m_Native.Material; }
    float GetRadius() const override { return m_Radius; }

private:
    BulletPrimitive m_Native;
    float m_Radius = 0.0f;
};

class BulletCapsuleShape final : public CapsuleShape {
public:
    BulletCapsuleShape(Entity entity, float mass);

    uint32_t GetNumShapes() const override { return 1; }
    btCollisionShape* GetShape(uint32_t index) const override;
    void SetMaterial(const ColliderMaterial& material) override { m_Native.Material = material; }
    const ColliderMaterial* GetMaterial() const override { return &m_Native.Material; }
    float GetRadius() const override { return m_Radius; }
    float GetHeight() const override { return 2.0f * m_HalfHeight; }

private:
    BulletPrimitive m_Native;
    float m_Radius = 0.0f;
    float m_HalfHeight = 0.0f;
};

// The children of a compound, placed relative to the compound's entity, and the compound built from them.
class BulletCompoundParts {
public:
    BulletCompoundParts();
    ~BulletCompoundParts();

    void Add(const PhysicsShape& compound, const Ref<PhysicsShape>& child);
    // Builds the native compound; false (and nothing built) when no child has a native shape.
    bool Build(PhysicsShape* owner, float& volume);
    btCollisionShape* GetBuilt() const;

private:
    struct Child {
        glm::vec3 Position;
        glm::quat Rotation;
        Ref<PhysicsShape> Shape;
    };
    std::vector<Child> m_Children;
    std::unique_ptr<btCompoundShape> m_Built;
};

class BulletImmutableCompoundShape final : public ImmutableCompoundShape {
public:
    explicit BulletImmutableCompoundShape(Entity entity) : ImmutableCompoundShape(entity, ShapeType::ImmutableCompound) {}

    uint32_t GetNumShapes() const override { return 1; }
    btCollisionShape* GetShape(uint32_t) const override { return m_Parts.GetBuilt(); }
    void SetMaterial(const ColliderMaterial&) override {}
    void AddShape(const Ref<PhysicsShape>& shape) override { m_Parts.Add(*this, shape); }
    void RemoveShape(const Ref<PhysicsShape>& shape) override;
    void Create() override;

private:
    BulletCompoundParts m_Parts;
};

class BulletMutableCompoundShape final : public MutableCompoundShape {
public:
    explicit BulletMutableCompoundShape(Entity entity) : MutableCompoundShape(entity, ShapeType::MutableCompound) {}

    uint32_t GetNumShapes() const override { return 1; }
    btCollisionShape* GetShape(uint32_t) const override { return m_Parts.GetBuilt(); }
    void SetMaterial(const ColliderMaterial&) override {}
    void AddShape(const Ref<PhysicsShape>& shape) override { m_Parts.Add(*this, shape); }
    void RemoveShape(const Ref<PhysicsShape>&) override {}
    void Create() override;

private:
    BulletCompoundParts m_Parts;
};

} // namespace Tovin
