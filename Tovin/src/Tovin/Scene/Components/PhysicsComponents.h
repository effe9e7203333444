/*
 * Plain records for 2D and 3D physics: bodies, collider shapes, a character controller and
 * compound colliders. They carry authored values and defaults, and the 2D records also have room
 * for the live objects made from them. Nothing here creates, checks or frees those objects, so
 * that work falls to the code that uses the records.
 */
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/AssetTypes.h"

class b2Body;

namespace Tovin {

struct RigidBody2DComponent {
    enum class Type : int32_t { Static = 0, Dynamic = 1, Kinematic = 2 };

    // Static by default, so Mass, drag and GravityScale have no effect in Box2D until the type is
    // changed.
    Type BodyType = Type::Static;
    bool FixedRotation = false;
    float Mass = 1.0f;
    float LinearDrag = 0.01f;
    float AngularDrag = 0.05f;
    float GravityScale = 1.0f;
    bool IsBullet = false;
    // Box2D bodies belong to their b2World, so this pointer must not be deleted and dies with the
    // world. Copying the component copies the pointer too, leaving two records that name one body.
    b2Body* RuntimeBody = nullptr; // live 2D body while the scene plays; null otherwise
};

struct BoxCollider2DComponent {
    glm::vec2 Offset = {0.0f, 0.0f};
    glm::vec2 Size = {0.5f, 0.5f};
    float Density = 1.0f;
    float Friction = 1.0f;
    uint64_t RuntimeFixture = 0;
};

struct CircleCollider2DComponent {
    glm::vec2 Offset = {0.0f, 0.0f};
    float Radius = 1.0f;
    float Density = 1.0f;
    float Friction = 1.0f;
    uint32_t Reserved = 0; // not stored in the scene file
    uint64_t RuntimeFixture = 0;
};

struct RigidBodyComponent {
    // A plain integer, unlike the 2D record's enum, so the compiler does not catch a value out of
    // range.
    int32_t BodyType = 0;
    uint32_t LayerID = 0;
    bool EnableDynamicTypeChange = false;
    float Mass = 1.0f;
    float LinearDrag = 0.01f;
    float AngularDrag = 0.05f;
    bool DisableGravity = false;
    bool IsTrigger = false;
    uint32_t CollisionDetection = 0;
    glm::vec3 InitialLinearVelocity = {0.0f, 0.0f, 0.0f};
    glm::vec3 InitialAngularVelocity = {0.0f, 0.0f, 0.0f};
    float MaxLinearVelocity = 500.0f;
    float MaxAngularVelocity = 50.0f;
    uint32_t LockedAxes = 0; // bit mask
};

struct CharacterControllerComponent {
    float SlopeLimit = 0.0f;
    float StepOffset = 0.0f;
    uint32_t Layer = 0;
    bool DisableGravity = false;
    bool ControlMovementInAir = false;
    bool ControlRotationInAir = false;
};

struct CompoundColliderComponent {
    bool IncludeStaticChildColliders = true;
    bool IsImmutable = true;
    // UUIDs rather than Entity values, so the list does not depend on registry handles; each must
    // be looked up in the scene, and may no longer name an entity.
    std::vector<UUID> CompoundedColliderEntities;
};

struct BoxColliderComponent {
    glm::vec3 HalfSize = {0.5f, 0.5f, 0.5f};
    glm::vec3 Offset = {0.0f, 0.0f, 0.0f};
    // The 3D shapes each repeat these friction and restitution defaults, so a change of default
    // has to be made in box, sphere, capsule and mesh alike.
    float Friction = 0.5f;
    float Restitution = 0.15f;
};

struct SphereColliderComponent {
    float Radius = 0.5f;
    glm::vec3 Offset = {0.0f, 0.0f, 0.0f};
    float Friction = 0.5f;
    float Restitution = 0.15f;
};

struct CapsuleColliderComponent {
    float Radius = 0.5f;
    float HalfHeight = 0.5f;
    glm::vec3 Offset = {0.0f, 0.0f, 0.0f};
    float Friction = 0.5f;
    float Restitution = 0.15f;
};

struct MeshColliderComponent {
    // The explicit 0 matters: a default-constructed handle is a fresh random UUID, which could not
    // be told from a chosen asset by a test against 0.
    AssetHandle ColliderHandle = 0;
    uint32_t SubmeshIndex = 0; // not stored in the scene file
    bool UseSharedShape = false;
    float Friction = 0.5f;
    float Restitution = 0.15f;
    uint8_t CollisionComplexity = 0;
};

} // namespace Tovin
