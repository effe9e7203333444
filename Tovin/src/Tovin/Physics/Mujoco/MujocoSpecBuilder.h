#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/ConvexHullAsset.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Physics/Mujoco/MjcfSpec.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

class MujocoSceneAsset;
class Scene;
struct MujocoMeshColliderComponent;

// What every geom of one entity's body shares.
struct MujocoGeomBuildContext {
    MjcfSpec* Spec = nullptr;
    Entity Owner;
    glm::vec3 WorldScale = {1.0f, 1.0f, 1.0f};
    const MujocoSceneAsset* SceneAsset = nullptr;
    int32_t Priority = 1;
    int32_t ConDim = 6;
    double SolImp[5] = {double(0.9f), double(0.95f), 0.0, 0.0, 0.0}; // the first two are set
    double SolRef[2] = {double(0.004f), 0.0};                       // the first is set
    bool IsRuntime = true;
    MujocoCompileProgress* Progress = nullptr;
};

// Turns the scene's MuJoCo collider entities into bodies, joints and geoms of a scene document before it
// compiles, and finds them again in the compiled model.
class MujocoSpecBuilder {
public:
    MujocoSpecBuilder(MjcfSpec& spec, Scene& scene, const MujocoSceneAsset& asset, const MujocoSceneInstance& instance,
                      std::vector<MujocoColliderBody>& bodies, MujocoCompileProgress* progress = nullptr)
        : m_Spec(spec), m_Scene(scene), m_Asset(asset), m_Instance(instance), m_Bodies(bodies), m_Progress(progress) {}

    // Every top-level collider entity (no collider ancestor) that is under root or under no MujocoScene root
    // at all, in registry order, with its collider descendants.
    void AddSceneEntities(UUID root);
    void AddEntityBody(Entity entity, MjcfSpec::Element* parentBody, const glm::mat4& parentWorld);

    static void AddBoxGeom(MjcfSpec::Element* body, const MujocoGeomBuildContext& context);
    static void AddSphereGeom(MjcfSpec::Element* body, const MujocoGeomBuildContext& context);
    static void AddCapsuleGeom(MjcfSpec::Element* body, const MujocoGeomBuildContext& context);
    static void AddCylinderGeom(MjcfSpec::Element* body, const MujocoGeomBuildContext& context);
    // A mesh collider's geoms: one per convex part of its hull asset, else of the decomposition (cache or a
    // bake now) when the entity has a PhysicsDecompositionComponent, else one geom of the whole static mesh,
    // which MuJoCo collides as its convex hull. A part MuJoCo would refuse is skipped with a warning. False
    // when nothing was added (no parts and no mesh data).
    bool TryAddMeshColliderGeoms(MjcfSpec::Element* body, const MujocoGeomBuildContext& context,
                                 const MujocoMeshColliderComponent& collider);
    // One convex part as a mesh geom with its own mesh, vertices scaled by the world scale; part 0 is named
    // "mirel_geom_{id}" and "mirel_mesh_{id}", part k the next free "_k" names.
    static void AddMeshGeom(MjcfSpec::Element* body, const MujocoGeomBuildContext& context,
                            const MujocoMeshColliderComponent& collider, const ConvexHullData& part, uint32_t index);
    // The geom as the whole static mesh: every vertex and triangle of its mesh source. False when there is
    // no mesh data (nothing is added then).
    static bool ConfigureMeshGeom(MjcfSpec::Element* geom, const MujocoMeshColliderComponent& collider,
                                  const MujocoGeomBuildContext& context);
    // Why MuJoCo would refuse the part as a mesh, or empty.
    static std::string CheckConvexPart(const ConvexHullData& part);
    // Density, contact and friction fields of a mesh collider's geom.
    static void ApplyGeomProperties(MjcfSpec::Element* geom, const MujocoMeshColliderComponent& collider,
                                    const MujocoGeomBuildContext& context);

    // The five collider components' body and geom indices in the instance's model, by name. Entities the
    // model does not hold keep what they had.
    static void ResolveColliderIds(Scene& scene, const MujocoSceneInstance& instance);
    static bool IsColliderEntity(Entity entity);
    // The body built for the entity, or -1.
    static int32_t FindBody(const mjModel_* model, UUID entity);
    // Places a body at a MuJoCo pose: a free body through its joint's entries of qpos (nothing when qpos is
    // null), a jointless body below the world through the model's body pose; any other body follows its parent.
    static void WriteBodyPose(mjModel_* model, double* qpos, int32_t body, const MujocoPose& pose);
    // An engine world matrix as a MuJoCo pose of the instance (offset by its root, Z-up); scale is dropped.
    static MujocoPose EngineToMj(const MujocoSceneInstance& instance, const glm::mat4& world);

private:
    MjcfSpec& m_Spec;
    Scene& m_Scene;
    const MujocoSceneAsset& m_Asset;
    const MujocoSceneInstance& m_Instance;
    std::vector<MujocoColliderBody>& m_Bodies;
    MujocoCompileProgress* m_Progress;
};

} // namespace Tovin
