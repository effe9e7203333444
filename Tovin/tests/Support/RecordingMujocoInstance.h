/*
 * Overrides the scene-facing calls of a MuJoCo instance so that they leave a line in
 * StandInRecorder instead of running a simulation. The overrides hand their method name and
 * formatted arguments to the private Record, which adds the class name and the asset handle; the
 * collider overloads go through RecordSync first. IsPolicyDriven is the exception: it answers from
 * a field the test sets and leaves no line.
 */
#pragma once

#include <fmt/format.h>

#include "Support/StandInRecorder.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/JointStates.h"

namespace Tovin::Testing {

// A MuJoCo instance without a model that records the scene's calls into it as
// "MujocoSceneInstance::<Method> <scene asset handle> [arguments]".
class RecordingMujocoInstance : public MujocoSceneInstance {
public:
    // The handle is kept in the inherited field and read again for every line, so instances
    // sharing the recorder can be told apart by giving them different handles.
    explicit RecordingMujocoInstance(AssetHandle sceneAsset = 0) { SceneAssetHandle = sceneAsset; }

    void Instantiate(Entity root) override { Record("Instantiate", fmt::format("{}", root.GetHandle())); }
    void SyncFromEntities(Scene*) override { Record("SyncFromEntities"); }
    void PreStep(const StepContext&) override { Record("PreStep"); }
    void ApplyControl(const StepContext&) override { Record("ApplyControl"); }
    void SimulatePhysics(const StepContext&) override { Record("SimulatePhysics"); }
    void SimulateWithSubsteps(const StepContext&, int32_t substeps) override
    {
        Record("SimulateWithSubsteps", std::to_string(substeps));
    }
    void SyncToEntities(Scene*) override { Record("SyncToEntities"); }
    void ValidateIncomingJointStates(const MotionGraph::JointStates& states) override
    {
        // Only NQ and NV are written, so the line doesn't show which joint values were passed.
        Record("ValidateIncomingJointStates", fmt::format("{} {}", states.NQ, states.NV));
    }
    void SetJointStates(const MotionGraph::JointStates& states) override
    {
        Record("SetJointStates", fmt::format("{} {}", states.NQ, states.NV));
    }
    void Forward() override { Record("Forward"); }
    bool IsPolicyDriven() const override { return PolicyDriven; }
    void SetBodyPoseFromEntity(Scene*, Entity entity, int32_t body) override
    {
        Record("SetBodyPoseFromEntity", fmt::format("{} {}", entity.GetHandle(), body));
    }
    void SyncColliderBody(Scene*, Entity entity, const MujocoBoxColliderComponent&) override { RecordSync(entity, "Box"); }
    void SyncColliderBody(Scene*, Entity entity, const MujocoSphereColliderComponent&) override
    {
        RecordSync(entity, "Sphere");
    }
    void SyncColliderBody(Scene*, Entity entity, const MujocoCapsuleColliderComponent&) override
    {
        RecordSync(entity, "Capsule");
    }
    void SyncColliderBody(Scene*, Entity entity, const MujocoMeshColliderComponent&) override { RecordSync(entity, "Mesh"); }

    bool PolicyDriven = false; // what IsPolicyDriven answers

private:
    // The overload chosen by the component's type supplies the kind text; the component's own
    // values aren't recorded.
    void RecordSync(Entity entity, const char* kind)
    {
        Record("SyncColliderBody", fmt::format("{} {}", entity.GetHandle(), kind));
    }
    void Record(const char* method, const std::string& arguments = "")
    {
        // The second space is added only when there are arguments, so handle 7 gives
        // "MujocoSceneInstance::PreStep 7" without a trailing blank, and
        // "MujocoSceneInstance::SimulateWithSubsteps 7 4" for four substeps.
        StandIns::StandInRecorder::Record(fmt::format("MujocoSceneInstance::{} {}{}{}", method, uint64_t(SceneAssetHandle),
                                                      arguments.empty() ? "" : " ", arguments));
    }
};

} // namespace Tovin::Testing
