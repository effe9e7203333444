/*
 * Steps the motion graph of each robot controller and passes the resulting joint states to the
 * entity's MuJoCo instance. UpdateRobotControllers has two modes: the runtime task validates the
 * states and offers graph events to live scripts, while the other mode writes the states into the
 * instance and moves the entities to match. On the way, CheckJointStates warns about positions
 * outside joint limits and about high speeds, using process-wide flags to avoid repeats.
 */
#include <algorithm>
#include <atomic>

#include "Tovin/Core/Log.h"
#include "Tovin/Math/Math.h"
#include "Tovin/MotionGraph/IK/ModelFrame.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/MotionGraph/RobotControllerHooks.h"
#include "Tovin/NodeGraph/SceneGraphHooks.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneTaskRows.h"

namespace Tovin {

namespace {

// Each report is given once per process: a controller that leaves its range usually does so every step.
std::atomic<bool> s_OutOfRangeReported = false;
std::atomic<bool> s_HighVelocityReported = false;

// Compared with raw qvel entries, so it means radians per second for a hinge joint and length
// units per second for a slide joint.
constexpr double MaxJointSpeed = 60.0;

// Accepts any index, including the -1 that CheckJointStates passes for a degree of freedom without
// a joint. The returned text belongs to the model, so use it only while the model lives.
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
            // Joints without limits have no range to test, and an address outside the graph's own
            // positions must not be read.
            if (!joint.Limited || joint.QposAddress < 0 || uint32_t(joint.QposAddress) >= states.NQ)
                continue;
            const double value = qpos[joint.QposAddress];
            // Tests for being inside the range, so a NaN fails both comparisons and is reported
            // too. The speed test below works the same way.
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
        // The smaller count is used because the graph's states and the model may differ in size,
        // and qvel holds only states.NV entries.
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

void UpdateRobotControllersTask(Scene& scene, const StepContext& context)
{
    // The scheduled step passes no sink; events reach scripts through the runtime branch instead.
    scene.UpdateRobotControllers(context, true, nullptr);
}

} // namespace

void RobotControllerHooks::Install()
{
    SceneTaskRows::Add({"UpdateRobotControllers", SettingsBlock<&SceneSettings::UpdateRobotControllersSettings>,
                        SceneTaskRows::BlockPhase, 0, RunSceneFunction<UpdateRobotControllersTask>});
}

void Scene::ResetRobotControllerReports()
{
    // The flags are shared by all scenes, so a reset through one scene allows one more warning of
    // each kind for the whole process.
    s_OutOfRangeReported = false;
    s_HighVelocityReported = false;
}

// Scripts called from the event drain may add or remove controllers: the pool is walked by index from
// the end and re-read at every step, and the graph and instance are held by Ref, not through the
// component.
void Scene::UpdateRobotControllers(const StepContext& context, bool runtime, const GraphEventSink* sink)
{
    Pool<RobotControllerComponent>* controllers = m_Registry.FindStorage<RobotControllerComponent>();
    if (!controllers)
        return;
    // Scaled in double and narrowed last: 2,000,000 ns becomes 0.002 s.
    const float timestep = float(double(context.StepNanoseconds) * 1e-9);
    // The clamp handles a pool that shrinks during a step: with 5 entries, i = 5 visits index 4;
    // if a script then leaves only 2, i becomes 2 and index 1 is next. Entries appended meanwhile
    // are not visited in this pass.
    for (size_t i = controllers->Size(); i > 0; i = std::min(i - 1, controllers->Size())) {
        Entity entity(controllers->At(i - 1), this);
        Ref<MotionGraph::MotionGraph> graph = controllers->RecordAt(i - 1).Instance;
        const MujocoSceneComponent* mujoco = entity.TryGetComponent<MujocoSceneComponent>();
        if (!graph || !mujoco || !mujoco->Instance)
            continue;
        Ref<MujocoSceneInstance> instance = mujoco->Instance;
        // At runtime a policy-driven instance is skipped entirely, so its graph does not advance;
        // with runtime false it is still posed.
        if (runtime && instance->IsPolicyDriven())
            continue;

        glm::vec3 translation, scale;
        glm::quat rotation;
        // The origin is set without naming a graph, so it must be set again before each Process,
        // or the graph could work with another robot's origin. When the matrix cannot be
        // decomposed, the earlier origin stays.
        if (Math::DecomposeTransform(GetWorldSpaceTransformMatrix(entity), translation, rotation, scale))
            MotionGraph::SetRobotOrigin(translation);
        graph->Process(timestep);
        // A graph built by the factory always has its "JointStates" output, and Initialize gave it a record.
        const MotionGraph::JointStates* states = graph->GetJointStates();
        TV_CORE_VERIFY(states);
        // The range and speed checks need joint information, so an instance without a Model skips
        // them and is still updated.
        if (instance->Model)
            CheckJointStates(entity, *instance->Model, *states);

        if (runtime) {
            instance->ValidateIncomingJointStates(*states);
            if (SceneGraphHooks::GetScriptSide().HasLiveScript(entity))
                graph->HandleOutgoingEvents([&](const GraphEvent& event) { OnRobotControllerEvent(entity, event); });
        } else {
            // The order matters: the root offset and joint states are inputs to Forward, which
            // computes the body poses that SyncToEntities then copies to the scene.
            instance->UpdateRootOffset(GetWorldSpaceTransformMatrix(entity));
            instance->SetJointStates(*states);
            instance->Forward();
            instance->SyncToEntities(this);
        }
        // Tests both the pointer and the function behind it, since a caller may pass a sink that
        // is empty.
        if (sink && *sink)
            graph->HandleOutgoingEvents([&](const GraphEvent& event) { (*sink)(entity, event); });
        else
            graph->HandleOutgoingEvents(nullptr, nullptr);
    }
}

} // namespace Tovin
