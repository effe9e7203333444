#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"

namespace Tovin {

class Entity;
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
    std::vector<MujocoJointInfo> Joints;
    int32_t NV = 0;                // velocity degrees of freedom
    std::vector<int32_t> DofJoint; // joint index of each degree of freedom
};

// A live MuJoCo model built from a scene asset and the entities under a root. It keeps the scene as a
// plain pointer, since the scene owns it through a component. Until the simulation exists it only keeps
// what it was made from.
class MujocoSceneInstance : public RefCounted {
public:
    MujocoSceneInstance() = default;
    MujocoSceneInstance(AssetHandle mujocoScene, Scene* scene, const glm::mat4& rootTransform,
                        MujocoCompileProgress* progress)
        : MujocoScene(mujocoScene), OwnerScene(scene), RootTransform(rootTransform), Progress(progress) {}

    // Builds the model for the entities under root.
    bool Instantiate(Entity root);

    // The scene's bound tasks, per step: the root's world pose and the entity poses in, the stages of
    // a step, the simulated poses back out.
    void UpdateRootOffset(const glm::mat4& rootTransform);
    void SyncFromEntities(Scene* scene);
    void PreStep(const StepContext& context);
    void ApplyControl(const StepContext& context);
    void SimulatePhysics(const StepContext& context);
    void SimulateWithSubsteps(const StepContext& context, int32_t substeps);
    void SyncToEntities(Scene* scene);

    // Robot controllers: joint states a motion graph produced, checked before the next step; outside
    // the runtime they are copied in and the pose is computed from them (Forward).
    void ValidateIncomingJointStates(const MotionGraph::JointStates& states);
    void SetJointStates(const MotionGraph::JointStates& states);
    void Forward();
    // A trained policy drives the joints instead of the robot's motion graph.
    bool IsPolicyDriven() const { return PolicyDriven; }

    AssetHandle MujocoScene = 0;
    Scene* OwnerScene = nullptr;
    glm::mat4 RootTransform = glm::mat4(1.0f);
    MujocoCompileProgress* Progress = nullptr;
    std::unique_ptr<MujocoModelInfo> Model; // null until the model is compiled
    bool PolicyDriven = false;
};

} // namespace Tovin
