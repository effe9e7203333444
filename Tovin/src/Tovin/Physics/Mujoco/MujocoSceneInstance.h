#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"

struct mjModel_;
struct mjData_;

namespace Tovin {

class Entity;
class MjcfSpec;
struct MujocoBoxColliderComponent;
struct MujocoCapsuleColliderComponent;
struct MujocoMeshColliderComponent;
struct MujocoSphereColliderComponent;
class MujocoSceneAsset;
class MujocoVFS;
class Scene;
struct StepContext;

// Progress of a MuJoCo model compilation, filled by the simulation; opaque here.
struct MujocoCompileProgress;

namespace MotionGraph {
struct JointStates;
}

// What the scene reads of a compiled model: its joints and velocity degrees of freedom.
struct MujocoJointInfo {
    std::string Name;        // empty when the model names none
    bool Limited = false;    // Lower and Upper apply
    int32_t QposAddress = 0; // index of the joint's first position in qpos
    double Lower = 0.0;
    double Upper = 0.0;
};
struct MujocoModelInfo {
    int32_t BodyCount = 0;
    std::vector<MujocoJointInfo> Joints;
    int32_t NV = 0;                // velocity degrees of freedom
    std::vector<int32_t> DofJoint; // joint index of each degree of freedom
};

// A collider entity's body in one instance's model, pushed from the entity's pose before each step.
struct MujocoColliderBody {
    UUID Entity = 0;
    int32_t Body = -1;
};

// A MuJoCo pose in engine space.
struct MujocoPose {
    glm::vec3 Position = {0.0f, 0.0f, 0.0f};
    glm::quat Rotation = {1.0f, 0.0f, 0.0f, 0.0f};
};

// A pose a script welded a body to, in MuJoCo's frame.
struct MujocoWeld {
    glm::vec3 Position = {0.0f, 0.0f, 0.0f};
    glm::quat Rotation = {1.0f, 0.0f, 0.0f, 0.0f};
};

// The live simulation of one MujocoScene root: a model compiled from the scene asset plus the MuJoCo
// collider entities of the scene, its data, and the links from MuJoCo bodies, sites and geoms to the
// entities that show them. Keeps the scene as a plain pointer: the scene owns the instance through the
// root's component. Main thread only. An instance without a compiled model does nothing.
class MujocoSceneInstance : public RefCounted {
public:
    // An empty instance, never built.
    MujocoSceneInstance();
    // Builds the model at once; root is the MujocoScene root (0 when there is none), whose descendants
    // belong to this instance alone.
    MujocoSceneInstance(AssetHandle sceneAsset, Scene* scene, const glm::mat4& rootTransform,
                        MujocoCompileProgress* progress = nullptr, UUID root = 0);
    ~MujocoSceneInstance() override;

    // Every instance alive, in creation order.
    static const std::vector<MujocoSceneInstance*>& GetLiveInstances();

    // Compiles the model afresh from the asset and the scene's collider entities; on failure the previous
    // model and data stay in use.
    void RebuildFromScene(Scene* scene, MujocoCompileProgress* progress);
    // Links or creates the entities under root that show bodies, sites and the scene's own geoms.
    virtual void Instantiate(Entity root);

    // The scene's MuJoCo tasks, per step: the root's world pose and the engine-driven poses in, the stages
    // of a step, the simulated poses back out.
    virtual void UpdateRootOffset(const glm::mat4& rootTransform);
    virtual void SyncFromEntities(Scene* scene);
    virtual void PreStep(const StepContext& context);
    virtual void ApplyControl(const StepContext& context);
    virtual void SimulatePhysics(const StepContext& context);
    virtual void SimulateWithSubsteps(const StepContext& context, int32_t substeps);
    virtual void SyncToEntities(Scene* scene);

    // Robot controllers: joint states a motion graph produced, checked before the next step; outside the
    // runtime they are copied in and the pose is computed from them (Forward).
    virtual void ValidateIncomingJointStates(const MotionGraph::JointStates& states);
    virtual void SetJointStates(const MotionGraph::JointStates& states);
    virtual void Forward();
    // A trained policy drives the joints instead of the robot's motion graph.
    bool IsPolicyDriven() const { return PolicyDriven; }

    // The entity's world pose into body (0 to BodyCount - 1): a free body through its joint, a jointless body
    // below the world through its model pose; scripts call it after moving an entity.
    virtual void SetBodyPoseFromEntity(Scene* scene, Entity entity, int32_t body);
    // The same behind a check of the body index.
    void SetBodyPose(Scene* scene, Entity entity, int32_t body);
    // The same for a collider entity's body, by the component's runtime body index; nothing while the scene
    // simulates when the entity also carries a joint. A cylinder collider uses the capsule's form.
    virtual void SyncColliderBody(Scene* scene, Entity entity, const MujocoBoxColliderComponent& collider);
    virtual void SyncColliderBody(Scene* scene, Entity entity, const MujocoSphereColliderComponent& collider);
    virtual void SyncColliderBody(Scene* scene, Entity entity, const MujocoCapsuleColliderComponent& collider);
    virtual void SyncColliderBody(Scene* scene, Entity entity, const MujocoMeshColliderComponent& collider);
    // Positions into qpos and velocities into qvel, as many as both sides hold; nothing for null.
    void SetStateFromJointStates(const MotionGraph::JointStates* states);
    void ResetToRestPose();
    void SyncActivationsFromControls();
    // A MuJoCo position and row-major rotation matrix in engine space, offset by the root.
    MujocoPose ConvertPoseToEngine(const double* position, const double* matrix, bool conjugateRight) const;

    // Queries of scripts and the collider display. Without a model, or for an index out of range, each gives
    // its neutral value: -1, zero vectors, the identity, false, 0. engineAxes turns MuJoCo vectors into the
    // engine's axes (without the root offset); otherwise they stay in MuJoCo's frame.
    int32_t GetBodyID(const std::string& name) const;
    int32_t GetGeomID(const std::string& name) const;
    int32_t GetSiteID(const std::string& name) const;
    glm::vec3 GetBodyPosition(int32_t body, bool engineAxes) const;
    // In engine axes the neutral value is the axis conversion itself.
    glm::quat GetBodyOrientation(int32_t body, bool engineAxes) const;
    // The world velocity of the body's origin, and its angular velocity.
    glm::vec3 GetBodyVelocity(int32_t body, bool engineAxes) const;
    glm::vec3 GetBodyAngularVelocity(int32_t body, bool engineAxes) const;
    glm::vec3 GetSitePositionMj(int32_t site) const;
    glm::vec3 GetSiteLinearVelocityMj(int32_t site) const;
    bool IsGeomInContact(int32_t geom) const;
    // The absolute solver forces of the geom's contacts, summed: a magnitude, not a force vector.
    float GetGeomContactForce(int32_t geom) const;
    // Whether a geom outside the allowed list (count entries) touches the world body; contacts between two
    // bodies of the robot do not count.
    bool HasNonFootGroundContact(const int32_t* allowedGeoms, int32_t count) const;
    // The geom's pose in the engine's world, offset by the root.
    MujocoPose GetGeomWorldPose(int32_t geom) const;
    // Places a body (1 to nbody - 1) at a MuJoCo pose: a free body through its joint, at rest; a body below the
    // world through its model pose. remember keeps the pose in Welds. The rotation is made unit length; a
    // non-finite pose or a rotation of length 0 changes nothing.
    void WeldBody(int32_t body, const glm::vec3& position, const glm::quat& rotation, bool remember);
    void UnweldBody(int32_t body);
    std::map<int32_t, MujocoWeld> Welds; // by body index

    mjModel_* GetModel() const { return m_Model; }
    mjData_* GetData() const { return m_Data; }
    bool HasSimulation() const { return m_Model && m_Data; }

    std::vector<UUID> GeomEntities; // per MuJoCo geom: the entity showing it, 0 for none
    std::vector<UUID> BodyEntities; // per MuJoCo body (entry 0, the world, stays 0)
    std::vector<UUID> SiteEntities; // per MuJoCo site
    std::vector<float> PendingForces; // 6 per body (force, torque; MuJoCo frame), applied on the next step

    glm::vec3 RootOffset = {0.0f, 0.0f, 0.0f}; // world translation of the root; its rotation is not honoured
    glm::quat MjToEngineRotation;
    glm::quat EngineToMjRotation;
    bool ControlledManually = false;
    AssetHandle SceneAssetHandle = 0;
    UUID RootEntity = 0;
    Scene* OwnerScene = nullptr;
    std::unique_ptr<MujocoModelInfo> Model; // what the scene reads of the compiled model; null until then
    bool PolicyDriven = false;

private:
    bool CompileSpec(MjcfSpec& spec, MujocoVFS& vfs, const MujocoSceneAsset& asset);
    void SetTimestep(Scene* scene);
    void PlaceEntityBodies(Scene* scene);
    void FillModelInfo();
    void ReportFullBuffers();
    void WritePose(Scene* scene, Entity entity, const MujocoPose& pose);
    void SyncColliderBodyById(Scene* scene, Entity entity, int32_t body);

    std::vector<MujocoColliderBody> m_ColliderBodies; // the collider entities this model holds
    mjModel_* m_Model = nullptr;
    mjData_* m_Data = nullptr;
    bool m_BufferFullReported = false;
};

} // namespace Tovin
