#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Physics/ColliderMaterial.h"
#include "Tovin/Scene/Entity.h"

class btCollisionShape;

namespace Tovin {

enum class ShapeType : uint32_t {
    Box = 0,
    Sphere = 1,
    Capsule = 2,
    ConvexMesh = 3,
    TriangleMesh = 4,
    ImmutableCompound = 5,
    MutableCompound = 6,
};

// One collision shape built from a collider component of an entity, in world units (the entity's world
// scale applied once, at creation). The native shape it built points back to it through its user pointer.
class PhysicsShape : public RefCounted {
public:
    PhysicsShape(Entity entity, ShapeType type) : m_Entity(entity), m_Type(type) {}
    virtual ~PhysicsShape() = default;

    virtual uint32_t GetNumShapes() const = 0;
    // The native shape; null when building it failed (or, for a compound, before Create). Every caller
    // passes index 0.
    virtual btCollisionShape* GetShape(uint32_t index) const = 0;
    virtual void SetMaterial(const ColliderMaterial& material) = 0;
    // The material contacts of this shape use; null for the kinds without one.
    virtual const ColliderMaterial* GetMaterial() const { return nullptr; }

    Entity GetEntity() const { return m_Entity; }
    ShapeType GetType() const { return m_Type; }
    // The volume the shape encloses (a compound: the sum of its children's); 0 when it was not built.
    float GetVolume() const { return m_Volume; }
    // Mass handed to the factory / volume, as the shape was given it. The body's mass is its own.
    float GetDensity() const { return m_Density; }

protected:
    Entity m_Entity;
    ShapeType m_Type;
    float m_Volume = 0.0f;
    float m_Density = 0.0f;
};

class BoxShape : public PhysicsShape {
public:
    using PhysicsShape::PhysicsShape;
    virtual glm::vec3 GetHalfSize() const = 0;
};

class SphereShape : public PhysicsShape {
public:
    using PhysicsShape::PhysicsShape;
    virtual float GetRadius() const = 0;
};

class CapsuleShape : public PhysicsShape {
public:
    using PhysicsShape::PhysicsShape;
    virtual float GetRadius() const = 0;
    // Twice the half height of the cylinder part (the caps not included).
    virtual float GetHeight() const = 0;
};

// The simple form of a mesh collider: the cooked hull of the component's submesh, centred on the body.
class ConvexMeshShape : public PhysicsShape {
public:
    using PhysicsShape::PhysicsShape;
};

// The complex form of a mesh collider: one cooked triangle mesh per submesh, each at its place in the mesh.
// GetNumShapes counts the submeshes; GetShape answers only for index 0 (the compound of all of them).
class TriangleMeshShape : public PhysicsShape {
public:
    using PhysicsShape::PhysicsShape;
};

// Filled with AddShape, then built once with Create; only then GetShape answers.
class CompoundShape : public PhysicsShape {
public:
    using PhysicsShape::PhysicsShape;
    virtual void AddShape(const Ref<PhysicsShape>& shape) = 0;
    virtual void RemoveShape(const Ref<PhysicsShape>& shape) = 0;
    virtual void Create() = 0;
};

class ImmutableCompoundShape : public CompoundShape {
public:
    using CompoundShape::CompoundShape;
};

class MutableCompoundShape : public CompoundShape {
public:
    using CompoundShape::CompoundShape;
};

// Creates shapes for the active physics back end (Bullet is the only one: any other API value ends the
// process). The mass sets the recorded density of a simple shape.
class PhysicsShapes {
public:
    static Ref<ImmutableCompoundShape> CreateImmutableCompound(Entity entity);
    static Ref<MutableCompoundShape> CreateMutableCompound(Entity entity);
    static Ref<BoxShape> CreateBox(Entity entity, float mass);
    static Ref<SphereShape> CreateSphere(Entity entity, float mass);
    static Ref<CapsuleShape> CreateCapsule(Entity entity, float mass);
    // From the cached cooked data of the entity's mesh collider, which the caller has made sure exists.
    static Ref<ConvexMeshShape> CreateConvexMesh(Entity entity, float mass);
    static Ref<TriangleMeshShape> CreateTriangleMesh(Entity entity);
};

} // namespace Tovin
