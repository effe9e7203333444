#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Brenn/InteropArray.h"
#include "Brenn/String.h"
#include "Tovin/Physics/ColliderMaterial.h"

namespace Brenn {
class Type;
}

namespace Tovin::InternalCalls {

// The records the internal calls exchange with C# (Tovin.InternalCalls), in the layouts both sides share.

// Tovin.Transform: translation, Euler rotation in radians, scale.
struct TransformRecord {
    glm::vec3 Translation;
    glm::vec3 Rotation;
    glm::vec3 Scale;
};

// Tovin.NativeObject: a managed object's GC handle and its type; the null object is {null, null}.
struct ObjectRecord {
    void* Handle = nullptr;
    Brenn::Type* ObjectType = nullptr;
};

// A collider's friction and restitution (8 bytes), the physics layer's own record.
using ColliderMaterial = Tovin::ColliderMaterial;

// A ray from Origin along Direction (any length) for MaxDistance. A hit's entity must hold one of
// RequiredComponents (managed type ids) when the list is not empty; ExcludedEntities' bodies are skipped.
struct ScriptRayQuery {
    glm::vec3 Origin;
    glm::vec3 Direction;
    float MaxDistance;
    uint32_t Unused;
    Brenn::InteropArray<int32_t> RequiredComponents;
    Brenn::InteropArray<uint64_t> ExcludedEntities;
};

// A Tovin.Shape (box, sphere or capsule) at Origin, swept along Direction for MaxDistance by a shape cast.
// A hit's entity must hold every one of RequiredComponents.
struct ScriptShapeQuery {
    glm::vec3 Origin;
    glm::vec3 Direction;
    float MaxDistance;
    uint32_t Unused;
    ObjectRecord Shape;
    Brenn::InteropArray<int32_t> RequiredComponents;
    Brenn::InteropArray<uint64_t> ExcludedEntities;
};

// One hit of a query; HitCollider is a Tovin.Collider the script owns, or the null object.
struct ScriptQueryHit {
    uint64_t HitEntity;
    glm::vec3 Position;
    glm::vec3 Normal;
    float Distance;
    uint32_t Unused;
    ObjectRecord HitCollider;
};

// The 2D segment from Origin to Origin + MaxDistance x Direction.
struct ScriptRaycast2DQuery {
    glm::vec2 Origin;
    glm::vec2 Direction;
    float MaxDistance;
};

// One fixture the 2D segment crosses.
struct ScriptRaycast2DHit {
    uint64_t EntityID;
    glm::vec2 Point;
    glm::vec2 Normal;
    float Distance;
    uint32_t Unused;
};

static_assert(sizeof(glm::vec2) == 8 && sizeof(glm::vec3) == 12 && sizeof(glm::vec4) == 16);
static_assert(sizeof(glm::mat4) == 64 && sizeof(glm::quat) == 16);
// C# reads a quaternion as x, y, z, w and a matrix column after column.
static_assert(std::bit_cast<std::array<float, 4>>(glm::quat(4.0f, 1.0f, 2.0f, 3.0f)) == std::array<float, 4>{1, 2, 3, 4});
static_assert(sizeof(TransformRecord) == 36 && std::is_trivially_copyable_v<TransformRecord>);
static_assert(sizeof(ObjectRecord) == 16 && std::is_trivially_copyable_v<ObjectRecord>);
static_assert(sizeof(ColliderMaterial) == 8 && offsetof(ColliderMaterial, Restitution) == 4);
static_assert(sizeof(ScriptRayQuery) == 96 && offsetof(ScriptRayQuery, Direction) == 12 &&
              offsetof(ScriptRayQuery, MaxDistance) == 24 && offsetof(ScriptRayQuery, RequiredComponents) == 32 &&
              offsetof(ScriptRayQuery, ExcludedEntities) == 64);
static_assert(sizeof(ScriptShapeQuery) == 112 && offsetof(ScriptShapeQuery, Direction) == 12 &&
              offsetof(ScriptShapeQuery, MaxDistance) == 24 && offsetof(ScriptShapeQuery, Shape) == 32 &&
              offsetof(ScriptShapeQuery, RequiredComponents) == 48 && offsetof(ScriptShapeQuery, ExcludedEntities) == 80);
static_assert(sizeof(ScriptQueryHit) == 56 && offsetof(ScriptQueryHit, Position) == 8 &&
              offsetof(ScriptQueryHit, Normal) == 20 && offsetof(ScriptQueryHit, Distance) == 32 &&
              offsetof(ScriptQueryHit, HitCollider) == 40);
static_assert(sizeof(ScriptRaycast2DQuery) == 20 && offsetof(ScriptRaycast2DQuery, Direction) == 8 &&
              offsetof(ScriptRaycast2DQuery, MaxDistance) == 16);
static_assert(sizeof(ScriptRaycast2DHit) == 32 && offsetof(ScriptRaycast2DHit, Point) == 8 &&
              offsetof(ScriptRaycast2DHit, Normal) == 16 && offsetof(ScriptRaycast2DHit, Distance) == 24);
static_assert(sizeof(Brenn::String) == 16 && sizeof(Brenn::InteropArray<uint8_t>) == 32);

} // namespace Tovin::InternalCalls
