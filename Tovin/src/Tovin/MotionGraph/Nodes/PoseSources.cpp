/*
 * Feeds the graph with poses taken from the model, the live simulation or a stored input. Two of
 * the nodes rewrite their output on every Process, which Init also runs once so that the output is
 * filled before the first update. The third copies its initial input in Init and afterwards
 * changes only on request: event handlers set flags and the next Process does the copying, so the
 * inputs are read then and not when the event arrives.
 */
#include "Tovin/MotionGraph/Nodes/PoseSources.h"

#include <algorithm>

#include "Tovin/MotionGraph/Nodes/JointStatesCopy.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

namespace Tovin::MotionGraph {

RestPose::RestPose(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv)))
{
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

void RestPose::Init(const mjModel_* model, const mjData_*)
{
    Model = model;
    Process(0.0f);
}

float RestPose::Process(float)
{
    if (Model)
        MujocoJointStates::SetRestPose(out_JointStates, Model);
    return 0.0f;
}

CurrentPose::CurrentPose(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv)))
{
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

void CurrentPose::Init(const mjModel_* model, const mjData_* data)
{
    Model = model;
    Data = data;
    Process(0.0f);
}

// Takes the data as it stands at this call; later simulation steps show only after the next
// Process.
float CurrentPose::Process(float)
{
    if (Model && Data)
        MujocoJointStates::CopyFromData(out_JointStates, Model, Data);
    return 0.0f;
}

StoredPose::StoredPose(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv)))
{
    RegisterInputEvent(Identifier("Reset"), [this](Identifier) { ResetPending = true; });
    RegisterInputEvent(Identifier("Store"), [this](Identifier) { StorePending = true; });
    RegisterInputStream(&in_InitialJointStates, "in_InitialJointStates");
    RegisterInputStream(&in_StoreJointStates, "in_StoreJointStates");
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

void StoredPose::Init(const mjModel_* model, const mjData_* data)
{
    in_InitialJointStates = BindJointStatesInput(*this, "in_InitialJointStates");
    in_StoreJointStates = BindJointStatesInput(*this, "in_StoreJointStates");
    Model = model;
    Data = data;
    CopyJointStates(in_InitialJointStates, out_JointStates);
}

float StoredPose::Process(float)
{
    // Leaving before the flags are looked at keeps a Reset or Store pending until both model and
    // data are there.
    if (!Model || !Data)
        return 0.0f;
    if (ResetPending) {
        ResetPending = false;
        CopyJointStates(in_InitialJointStates, out_JointStates);
    }
    // Handled after the reset, so with both pending the store input is the last one copied.
    if (StorePending) {
        StorePending = false;
        CopyJointStates(in_StoreJointStates, out_JointStates);
    }
    return 0.0f;
}

} // namespace Tovin::MotionGraph
