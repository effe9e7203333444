#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "Tovin/Core/Log.h"
#include "Tovin/Math/Math.h"
#include "Tovin/NodeGraph/SceneGraphHooks.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneTaskRows.h"

namespace Tovin {

namespace {

// Each report is given once per process: a controller that leaves its range usually does so every step.
std::atomic<bool> s_OutOfRangeReported = false;
std::atomic<bool> s_HighVelocityReported = false;

constexpr double MaxJointSpeed = 60.0;

const char* JointName(const MujocoModelInfo& model, int32_t joint)
{
    if (joint < 0 || size_t(joint) >= model.Joints.size() || model.Joints[size_t(joint)].Name.empty())
        return "<unknown>";
    return model.Joints[size_t(joint)].Name.c_str();
}

void CheckJointStates(Entity entity, const MujocoModelInfo& model, const MotionGraph::JointStates& states)
{
    const double* qpos = states.Positions();
    const double* qvel = states.Velocities();
    if (!s_OutOfRangeReported) {
        for (size_t j = 0; j < model.Joints.size(); j++) {
            const MujocoJointInfo& joint = model.Joints[j];
            if (!joint.Limited || joint.QposAddress < 0 || uint32_t(joint.QposAddress) >= states.NQ)
                continue;
            const double value = qpos[joint.QposAddress];
            if (value >= joint.Lower && value <= joint.Upper)
                continue;
            TV_CORE_WARN("Scene::UpdateRobotControllers source trace: MotionGraph produced out-of-range joint state "
                         "on entity '{}' ({}) (joint '{}', qpos={}, range=[{}, {}], nq={}, nv={}).",
                         entity.Name(), uint64_t(entity.GetUUID()), JointName(model, int32_t(j)), value, joint.Lower,
                         joint.Upper, states.NQ, states.NV);
            s_OutOfRangeReported = true;
            break;
        }
    }
    if (!s_HighVelocityReported) {
        const int32_t dofs = std::min(model.NV, states.NV);
        for (int32_t d = 0; d < dofs; d++) {
            if (qvel[d] >= -MaxJointSpeed && qvel[d] <= MaxJointSpeed)
                continue;
            const int32_t joint = size_t(d) < model.DofJoint.size() ? model.DofJoint[size_t(d)] : -1;
            TV_CORE_WARN("Scene::UpdateRobotControllers source trace: MotionGraph produced high velocity on entity "
                         "'{}' ({}) (dof={}, joint='{}', qvel={}, nq={}, nv={}).",
                         entity.Name(), uint64_t(entity.GetUUID()), d, JointName(model, joint), qvel[d], states.NQ,
                         states.NV);
            s_HighVelocityReported = true;
            break;
        }
    }
}

SceneGraphHooks::ScriptSide s_ScriptSide;

bool HasLiveScript(Entity entity) { return s_ScriptSide.HasLiveScript(entity); }

void DrainInto(GraphEventQueue& events, Entity entity, const Scene::GraphEventSink* sink)
{
    if (!sink || !*sink) {
        events.Clear();
        return;
    }
    events.Drain([&](const GraphEvent& event) { (*sink)(entity, event); });
}

bool IsIdentity(const glm::quat& rotation)
{
    constexpr float epsilon = std::numeric_limits<float>::epsilon();
    return std::abs(rotation.w - 1.0f) <= epsilon && std::abs(rotation.x) <= epsilon &&
           std::abs(rotation.y) <= epsilon && std::abs(rotation.z) <= epsilon;
}

} // namespace

void Scene::ResetRobotControllerReports()
{
    s_OutOfRangeReported = false;
    s_HighVelocityReported = false;
}

void Scene::OnAnimationGraphEvent(Entity entity, const GraphEvent& event) { s_ScriptSide.AnimationEvent(entity, event); }

void Scene::OnRobotControllerEvent(Entity entity, const GraphEvent& event)
{
    s_ScriptSide.RobotControllerEvent(entity, event);
}

void SceneGraphHooks::SetScriptSide(const ScriptSide& side) { s_ScriptSide = side; }

const SceneGraphHooks::ScriptSide& SceneGraphHooks::GetScriptSide() { return s_ScriptSide; }

namespace {

void UpdateRobotControllersTask(Scene& scene, const StepContext& context)
{
    scene.UpdateRobotControllers(context, true, nullptr);
}

void UpdateAnimationTask(Scene& scene, const StepContext& context) { scene.UpdateAnimation(context, true, nullptr); }

} // namespace

void SceneGraphHooks::Install()
{
    SceneTaskRows::Add({"UpdateRobotControllers", SettingsBlock<&SceneSettings::UpdateRobotControllersSettings>,
                        SceneTaskRows::BlockPhase, 0, RunSceneFunction<UpdateRobotControllersTask>});
    SceneTaskRows::Add({"UpdateAnimation", SettingsBlock<&SceneSettings::UpdateAnimationSettings>,
                        SceneTaskRows::BlockPhase, 0, RunSceneFunction<UpdateAnimationTask>});
}

// Scripts called from the event drain may add or remove controllers: the pool is walked by index from
// the end and re-read at every step, and the graph and instance are held by Ref, not through the
// component.
void Scene::UpdateRobotControllers(const StepContext& context, bool runtime, const GraphEventSink* sink)
{
    Pool<RobotControllerComponent>* controllers = m_Registry.FindStorage<RobotControllerComponent>();
    if (!controllers)
        return;
    const Timestep ts(float(double(context.StepNanoseconds) * 1e-9));
    for (size_t i = controllers->Size(); i > 0; i = std::min(i - 1, controllers->Size())) {
        Entity entity(controllers->At(i - 1), this);
        Ref<MotionGraph::MotionGraph> graph = controllers->RecordAt(i - 1).Instance;
        const MujocoSceneComponent* mujoco = entity.TryGetComponent<MujocoSceneComponent>();
        if (!graph || !mujoco || !mujoco->Instance)
            continue;
        Ref<MujocoSceneInstance> instance = mujoco->Instance;
        if (runtime && instance->IsPolicyDriven())
            continue;

        glm::vec3 translation, scale;
        glm::quat rotation;
        if (Math::DecomposeTransform(GetWorldSpaceTransformMatrix(entity), translation, rotation, scale))
            MotionGraph::RobotRootPosition() = translation;
        graph->Process(ts);
        MotionGraph::JointStates* states = graph->FindOutput(MotionGraph::JointStatesOutput);
        TV_CORE_VERIFY(states);
        if (instance->Model)
            CheckJointStates(entity, *instance->Model, *states);

        if (runtime) {
            instance->ValidateIncomingJointStates(*states);
            if (HasLiveScript(entity))
                graph->GetEvents().Drain([&](const GraphEvent& event) { OnRobotControllerEvent(entity, event); });
        } else {
            instance->UpdateRootOffset(GetWorldSpaceTransformMatrix(entity));
            instance->SetJointStates(*states);
            instance->Forward();
            instance->SyncToEntities(this);
        }
        DrainInto(graph->GetEvents(), entity, sink);
    }
}

void Scene::UpdateAnimation(const StepContext& context, bool runtime, const GraphEventSink* sink)
{
    if (!m_ShouldSimulate)
        return;
    Pool<AnimationComponent>* animations = m_Registry.FindStorage<AnimationComponent>();
    if (!animations)
        return;
    const Timestep ts(float(double(context.StepNanoseconds) * 1e-9));
    for (size_t i = animations->Size(); i > 0; i = std::min(i - 1, animations->Size())) {
        Entity entity(animations->At(i - 1), this);
        const AnimationComponent& component = animations->RecordAt(i - 1);
        Ref<AnimationGraph::AnimationGraph> graph = component.Instance;
        if (!graph || component.BoneEntityIds.empty())
            continue;
        // No script runs before the root motion, so the bone list is read in place.
        const std::vector<UUID>& bones = component.BoneEntityIds;
        const glm::mat3 rootTransform = component.RootTransform;

        graph->Update(ts);
        const AnimationGraph::Pose& pose = graph->GetPose();
        for (size_t bone = 0; bone < bones.size() && bone < pose.Bones.size(); bone++) {
            auto it = m_EntityIDMap.find(bones[bone]);
            if (it == m_EntityIDMap.end() || !it->second.IsValid())
                continue;
            TransformComponent& transform = it->second.GetComponent<TransformComponent>();
            const BoneTransform& source = pose.Bones[bone];
            transform.Translation = source.Translation;
            transform.SetRotation(source.Rotation);
            transform.Scale = glm::vec3(source.Scale);
        }

        if (runtime) {
            const glm::vec3 displacement = rootTransform * pose.RootMotionTranslation;
            const glm::quat turn = pose.RootMotionRotation;
            Ref<CharacterController> controller;
            if (entity.HasComponent<CharacterControllerComponent>()) {
                if (Ref<PhysicsScene> physics = GetPhysicsScene())
                    controller = physics->GetCharacterControllerByID(entity.GetUUID());
            }
            if (controller) {
                controller->Move(displacement);
                controller->Rotate(turn);
            } else if (!m_ShouldSimulate || !entity.HasComponent<RigidBodyComponent>()) {
                TransformComponent& transform = entity.GetComponent<TransformComponent>();
                transform.Translation += displacement;
                if (!IsIdentity(turn))
                    transform.SetRotation(transform.Rotation * turn);
            }
            if (HasLiveScript(entity))
                graph->GetEvents().Drain([&](const GraphEvent& event) { OnAnimationGraphEvent(entity, event); });
        }
        DrainInto(graph->GetEvents(), entity, sink);
    }
}

} // namespace Tovin
