#pragma once

#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "Tovin/Physics/PhysicsShapes.h"

class btBvhTriangleMeshShape;
class btCompoundShape;
class btConvexHullShape;
class btConvexInternalShape;
class btScaledBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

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

// The restored hull of a cooked convex entry, scaled by the entry's and the entity's scale, alone in a
// compound at the body's origin (only the entry's scale is applied).
class BulletConvexMeshShape final : public ConvexMeshShape {
public:
    BulletConvexMeshShape(Entity entity, float mass);
    ~BulletConvexMeshShape() override;

    uint32_t GetNumShapes() const override { return 1; }
    btCollisionShape* GetShape(uint32_t index) const override;
    void SetMaterial(const ColliderMaterial&) override {}
    const ColliderMaterial* GetMaterial() const override { return &m_Material; }

private:
    ColliderMaterial m_Material;
    std::unique_ptr<btConvexHullShape> m_Hull;
    std::unique_ptr<btCompoundShape> m_Wrapper;
};

// One bounding-volume tree per cooked triangle entry, built from the checked triangles over arrays the
// shape owns, each scaled and placed at the entry's translation and rotation in one compound.
class BulletTriangleMeshShape final : public TriangleMeshShape {
public:
    explicit BulletTriangleMeshShape(Entity entity);
    ~BulletTriangleMeshShape() override;

    uint32_t GetNumShapes() const override { return m_SubmeshCount; }
    btCollisionShape* GetShape(uint32_t index) const override;
    void SetMaterial(const ColliderMaterial&) override {}

private:
    struct Part {
        std::vector<float> Vertices;
        std::vector<int> Indices;
        std::unique_ptr<btTriangleIndexVertexArray> Arrays;
        std::unique_ptr<btBvhTriangleMeshShape> Tree;
        std::unique_ptr<btScaledBvhTriangleMeshShape> Scaled;
    };
    std::vector<std::unique_ptr<Part>> m_Parts;
    std::unique_ptr<btCompoundShape> m_Built;
    uint32_t m_SubmeshCount = 0;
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
