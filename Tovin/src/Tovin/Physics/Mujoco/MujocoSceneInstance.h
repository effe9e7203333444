#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Physics/Mujoco/PolicyInferenceNode.h"
#include "Tovin/Scene/JointStates.h"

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

// Progress of a MuJoCo model compilation (Physics/Mujoco/MujocoCompileProgress.h).
struct MujocoCompileProgress;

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

// What the control loops read of one actuator's joint, gathered once per compiled model.
struct MujocoActuatorJoint {
    int32_t Joint = -1; // the joint of a joint transmission; -1 for other transmissions and invalid indices
    int32_t QposAddress = -1;
    int32_t DofAddress = -1;
    bool ValidQpos = false; // the addresses lie within qpos and qvel
    bool ValidDof = false;
    bool Limited = false;
    double Range[2] = {0.0, 0.0};

    double ClampToRange(double value) const { return Limited ? std::max(Range[0], std::min(value, Range[1])) : value; }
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

    // Robot controllers: joint states a motion graph produced, checked (range, speed, size) and kept as the
    // targets of the next steps; dropped while a policy drives the robot without the overlay. Outside the
    // runtime they are copied in and the pose is computed from them (Forward).
    virtual void ValidateIncomingJointStates(const MotionGraph::JointStates& states);
    virtual void SetJointStates(const MotionGraph::JointStates& states);
    virtual void Forward();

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

    // ---- Control: queued forces, gravity compensation, joint-state targets and stability guards ----
    // Adds to body's queue (MuJoCo world frame), summed until the frame's forces are cleared; an index
    // outside [0, nbody) is ignored.
    void AddBodyForce(int32_t body, const glm::vec3& force, const glm::vec3& torque);
    // xfrc_applied = the queue (zeros when the queue does not match the model).
    void ApplyPendingForces();
    void ClearPendingForces();
    // Flags the degrees of freedom of every joint an actuator drives.
    void BuildGravityCompensationDofs();
    // qfrc_applied = the bias forces (gravity, Coriolis) on the flagged degrees of freedom, 0 elsewhere.
    void ApplyGravityCompensation();
    // Actuators that take the targets: ctrl from the targets behind range, jump and velocity guards, or
    // holding the current state when there are none. Nothing while a policy runs or under manual control.
    void ApplyJointStateTargets();
    void ClearJointStateTargets();
    // The last accepted targets, null when there are none.
    const MotionGraph::JointStates* GetJointStateTargets() const { return m_Targets ? &*m_Targets : nullptr; }
    // ctrl of that actuator holds the current joint or tendon state.
    void SetHoldingControl(int32_t actuator);
    // Repairs non-finite, out-of-range and runaway joint states before a step.
    void SanitizeJointState();
    // Logs one snapshot of the first unstable degree of freedom, once per instance.
    void CheckInstability(const char* label);
    double ClampToControlRange(int32_t actuator, double value) const;
    // The once-per-process control messages may be given again (tests).
    static void ResetControlReports();

    // ---- Ownership: IK chains, the IK overlay and policy control ----
    // The primary policy exists, runs on that model and is enabled (on any model for null). A policy loaded
    // for another instance's model leaves this one alone.
    static bool IsPolicyActive(const mjModel_* model = nullptr)
    {
        const PolicyInferenceNode* primary = PolicyInferenceNode::GetPrimary();
        return primary && primary->IsActive() && primary->IsEnabled() && (!model || primary->GetModel() == model);
    }
    // The overlay may run here and the primary policy runs.
    bool IsOverlayWithActivePolicy() const;
    // A policy drives the robot and the overlay is off here: its controller's graph is not processed.
    virtual bool IsPolicyDriven() const;
    // An active policy node loaded for that model (any model for null) drives that joint.
    static bool IsPolicyJoint(int32_t joint, const mjModel_* model = nullptr);
    // The overlay owns that actuator on some live instance of the primary policy's model while it runs.
    static bool IsActuatorIKOwned(int32_t actuator);
    // Process-wide chain set and overlay switch, applied to every live instance (and to later rebuilds).
    static void AddIKChain(const std::string& name);
    static void RemoveIKChain(const std::string& name);
    static void SetIKOverlayEnabled(bool enabled);
    static bool IsIKOverlayGloballyEnabled();
    // The actuator of that name, or every actuator on the joint of that name, leaves (enable) or rejoins
    // the targets; false when nothing was written.
    bool SetIKChainEnabled(const std::string& name, bool enable);
    void RebuildOwnership();
    // Overlay actuators track the targets; true when any exists.
    bool ApplyIKOverlay();
    // Steps the policies when the primary one runs (true), else restores the gains it neutralised.
    bool RunPolicyControl();
    // Actuators on policy joints exert nothing; the others get their saved gains back.
    void ApplyPolicyJointMask();
    // Joints outside the policy hold their neutral pose.
    void HoldNonPolicyJoints();

    std::vector<uint8_t> GravityCompensationDofs; // per degree of freedom
    std::vector<uint8_t> FollowsJointStates;      // per actuator: 1 takes the targets, 0 IK chain or manual
    std::vector<uint8_t> ManualControl;           // per actuator: 1 left to scripts while a policy runs
    std::vector<uint8_t> IKOverlayActuators;      // per actuator, derived: in an IK chain and not manual
    std::vector<int32_t> IKOverlayActuatorList;   // the indices set in IKOverlayActuators
    bool OwnershipDirty = true;
    bool IKOverlayEnabled = IsIKOverlayGloballyEnabled();
    uint8_t ControlOwner = 0; // 2 after a policy step, 3 after the overlay wrote controls

    mjModel_* GetModel() const { return m_Model; }
    mjData_* GetData() const { return m_Data; }
    bool HasSimulation() const { return m_Model && m_Data; }
    // Models compiled for this instance so far, failed compiles included.
    uint32_t GetCompileCount() const { return m_CompileCount; }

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

private:
    bool CompileSpec(MjcfSpec& spec, MujocoVFS& vfs, const MujocoSceneAsset& asset);
    void SetTimestep(Scene* scene);
    void PlaceEntityBodies(Scene* scene);
    void FillModelInfo();
    void ReportFullBuffers();
    void WritePose(Scene* scene, Entity entity, const MujocoPose& pose);
    void SyncColliderBodyById(Scene* scene, Entity entity, int32_t body);
    // Sanitising and the policy's mask before mj_step1; the control phase after it.
    void PrepareStep();
    void RunControlPhase(bool afterStep1);
    void CompensateGravity(const double* bias);
    void RepairRunawayJoint(const MujocoActuatorJoint& link);
    void BuildActuatorJoints();
    void ResetOwnership();
    // Puts back the actuator's first gain and bias entries as they were before the policy's first mask.
    void RestoreSavedGains(int32_t actuator);

    std::vector<MujocoColliderBody> m_ColliderBodies; // the collider entities this model holds
    mjModel_* m_Model = nullptr;
    mjData_* m_Data = nullptr;
    bool m_BufferFullReported = false;
    uint32_t m_CompileCount = 0;

    // Control state.
    struct SavedGains {
        double Gain0 = 0.0, Bias0 = 0.0, Bias1 = 0.0, Bias2 = 0.0;
    };
    std::optional<MotionGraph::JointStates> m_Targets;
    std::vector<MujocoActuatorJoint> m_ActuatorJoints; // per actuator
    std::vector<double> m_BiasScratch;
    std::vector<SavedGains> m_SavedGains; // as before the policy first neutralised them
    bool m_SavedGainsValid = false;
    bool m_GainsRestorePending = false;
    bool m_InstabilityReported = false;
    bool m_StateRepaired = false; // a guard moved qpos or qvel during this control phase
};

} // namespace Tovin
