/*
 * Answers the simulation's calls by handing one line of text to StandInRecorder per call, so the
 * order of calls and their main arguments show up as text; no MuJoCo model is built or stepped
 * here. Each line is the method's name followed by a handle, and some add sizes or counts.
 * UpdateRootOffset differs: it stores the transform in RootTransform and records nothing.
 */
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"

#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/GraphInstances.h"

namespace Tovin {

// Nothing is built yet: the root's handle is recorded ("MujocoSceneInstance::Instantiate <handle>").
bool MujocoSceneInstance::Instantiate(Entity root)
{
    StandIns::StandInRecorder::Record(fmt::format("MujocoSceneInstance::Instantiate {}", root.GetHandle()));
    // Success is returned unconditionally, so the caller goes on to the step operations.
    return true;
}

// The step operations record themselves with the instance's MuJoCo scene handle.
void MujocoSceneInstance::UpdateRootOffset(const glm::mat4& rootTransform) { RootTransform = rootTransform; }

void MujocoSceneInstance::SyncFromEntities(Scene*)
{
    // The scene argument is unused; the line identifies the instance by its MujocoScene handle,
    // cast to a plain integer for formatting.
    StandIns::StandInRecorder::Record(fmt::format("MujocoSceneInstance::SyncFromEntities {}", uint64_t(MujocoScene)));
}

void MujocoSceneInstance::PreStep(const StepContext&)
{
    StandIns::StandInRecorder::Record(fmt::format("MujocoSceneInstance::PreStep {}", uint64_t(MujocoScene)));
}

void MujocoSceneInstance::ApplyControl(const StepContext&)
{
    StandIns::StandInRecorder::Record(fmt::format("MujocoSceneInstance::ApplyControl {}", uint64_t(MujocoScene)));
}

void MujocoSceneInstance::SimulatePhysics(const StepContext&)
{
    StandIns::StandInRecorder::Record(fmt::format("MujocoSceneInstance::SimulatePhysics {}", uint64_t(MujocoScene)));
}

void MujocoSceneInstance::SimulateWithSubsteps(const StepContext&, int32_t substeps)
{
    // The substep count follows the handle: handle 7 with 4 substeps gives
    // "MujocoSceneInstance::SimulateWithSubsteps 7 4".
    StandIns::StandInRecorder::Record(
        fmt::format("MujocoSceneInstance::SimulateWithSubsteps {} {}", uint64_t(MujocoScene), substeps));
}

void MujocoSceneInstance::SyncToEntities(Scene*)
{
    StandIns::StandInRecorder::Record(fmt::format("MujocoSceneInstance::SyncToEntities {}", uint64_t(MujocoScene)));
}

void MujocoSceneInstance::ValidateIncomingJointStates(const MotionGraph::JointStates& states)
{
    // The two sizes follow the handle. Joint values are not recorded and no state is rejected.
    StandIns::StandInRecorder::Record(fmt::format("MujocoSceneInstance::ValidateIncomingJointStates {} {} {}",
                                                  uint64_t(MujocoScene), states.NQ, states.NV));
}

void MujocoSceneInstance::SetJointStates(const MotionGraph::JointStates& states)
{
    StandIns::StandInRecorder::Record(
        fmt::format("MujocoSceneInstance::SetJointStates {} {} {}", uint64_t(MujocoScene), states.NQ, states.NV));
}

void MujocoSceneInstance::Forward()
{
    StandIns::StandInRecorder::Record(fmt::format("MujocoSceneInstance::Forward {}", uint64_t(MujocoScene)));
}

} // namespace Tovin
