/*
 * Plain records that describe a MuJoCo scene, its bodies, geoms and joints, the colliders to build
 * for it, and how a mesh is split into convex hulls. Authored values and runtime indices sit side
 * by side in the same records. Scene::MakeConvexDecompositionSettings combines the decomposition
 * record with the scene-wide MuJoCo settings.
 */
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Asset/ConvexDecompositionSettings.h"
#include "Tovin/Scene/Components/SystemRef.h"

namespace Tovin {

// A declaration is enough here because SystemRef holds the object as a RefCounted; code that uses
// the instance needs the full type.
class MujocoSceneInstance;

struct MujocoSceneComponent {
    AssetHandle MujocoScene; // fresh
    SystemRef<MujocoSceneInstance> Instance; // made by Physics (SceneMujoco)
};

struct MujocoBodyComponent {
    // 0 is also MuJoCo's world body, so a default record looks the same as one that names the
    // world.
    int32_t ID = 0; // MuJoCo body index
};

struct MujocoGeomComponent {
    int32_t ID = 0;       // MuJoCo geom index
    int32_t GeomType = 0; // MuJoCo geom type (mjtGeom)
};

struct MujocoJointComponent {
    enum JointType : uint8_t { Free = 0, Ball = 1, Slide = 2, Hinge = 3 }; // MuJoCo's numbering

    uint8_t Type = Hinge;
    glm::vec3 Position = {0.0f, 0.0f, 0.0f};
    glm::vec3 Axis = {0.0f, 1.0f, 0.0f};
    bool Limited = false;
    float LimitMin = -3.14159265f;
    float LimitMax = 3.14159265f;
    float Stiffness = 0.0f;
    float Damping = 1.0f;
    float Armature = 0.1f;
    // -1 stands for no joint, since 0 is a valid MuJoCo index.
    int32_t JointId = -1;
};

// Friction is (sliding, torsional, rolling). The two runtime indices are filled while the model
// is built and are -1 otherwise.
struct MujocoBoxColliderComponent {
    float Density = 500.0f;
    glm::vec3 Friction = {1.0f, 0.1f, 0.01f};
    // In MuJoCo two geoms may collide when the contype of one shares a bit with the conaffinity of
    // the other; with 1 and 1 on both sides, 1 & 1 is nonzero, so default colliders meet.
    int32_t Contype = 1;
    int32_t Conaffinity = 1;
    int32_t RuntimeGeomID = -1;
    int32_t RuntimeBodyID = -1;
};

struct MujocoSphereColliderComponent {
    float Density = 500.0f;
    float Radius = 0.5f;
    glm::vec3 Friction = {1.0f, 0.1f, 0.01f};
    int32_t Contype = 1;
    int32_t Conaffinity = 1;
    int32_t RuntimeGeomID = -1;
    int32_t RuntimeBodyID = -1;
};

struct MujocoCapsuleColliderComponent {
    float Density = 500.0f;
    float Radius = 0.5f;
    float HalfHeight = 0.5f;
    glm::vec3 Friction = {1.0f, 0.1f, 0.01f};
    int32_t Contype = 1;
    int32_t Conaffinity = 1;
    int32_t RuntimeGeomID = -1;
    int32_t RuntimeBodyID = -1;
};

// A type of its own, so component look-ups by type keep cylinders and capsules apart; a field or
// default changed in the capsule changes here too.
struct MujocoCylinderColliderComponent : MujocoCapsuleColliderComponent {};

struct MujocoMeshColliderComponent {
    AssetHandle StaticMesh = 0;
    AssetHandle ConvexHullAsset = 0;
    float Density = 500.0f;
    glm::vec3 Friction = {1.0f, 0.1f, 0.01f};
    int32_t Contype = 1;
    int32_t Conaffinity = 1;
    int32_t RuntimeGeomID = -1;
    int32_t RuntimeBodyID = -1;
};

// Convex-decomposition settings of a mesh collider.
struct PhysicsDecompositionComponent {
    enum Backend : uint8_t { CoACD = 0, VHACD = 1 };
    using DetailRegion = ConvexDetailRegion;

    bool ConvexBackendOverride = false;
    // Read only when ConvexBackendOverride is set; otherwise the scene's default backend applies.
    uint8_t ConvexBackend = VHACD;
    int32_t ConvexMaxHulls = -1;
    int32_t ConvexMaxVerticesPerHull = 256;
    float ConvexPadding = 0.001f;
    float ConvexMinOccupancy = 0.0001f;
    uint32_t ConvexAutoSubdivisions = 1;
    std::vector<DetailRegion> ConvexDetailRegions;
    // An upper wish: the scene's MaxThreshold wins when it is lower, and ConvexVoxelResolution is
    // capped the same way.
    float ConvexThreshold = 0.05f;
    uint32_t ConvexVoxelResolution = 400000;
    // A nonzero first element forces the hulls to be rebuilt even when no rebuild was asked for.
    uint8_t RuntimeState[2] = {0, 0};
};

} // namespace Tovin
