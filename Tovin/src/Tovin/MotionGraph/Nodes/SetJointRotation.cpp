/*
 * Overwrites or offsets the joint coordinates of one body in a pose that otherwise passes through.
 * Init binds the inputs and stores the model and data; Process then copies the input pose, looks
 * up the body's joint addresses when the body index changes, and edits the output at those
 * addresses.
 */
#include "Tovin/MotionGraph/Nodes/SetJointRotation.h"

#include "Tovin/MotionGraph/Nodes/JointStatesCopy.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

namespace Tovin::MotionGraph {

SetJointRotation::SetJointRotation(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv)))
{
    RegisterInputStream(&in_JointStates, "in_JointStates");
    RegisterInputStream(&in_Body, "in_Body");
    RegisterInputStream(&in_TargetAngle, "in_TargetAngle");
    RegisterInputStream(&in_Additive, "in_Additive");
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

void SetJointRotation::Init(const mjModel_* model, const mjData_* data)
{
    in_JointStates = BindJointStatesInput(*this, "in_JointStates");
    BindScalarInput(*this, in_Body, "in_Body");
    BindScalarInput(*this, in_TargetAngle, "in_TargetAngle");
    BindScalarInput(*this, in_Additive, "in_Additive");
    Model = model;
    Data = data;
    if (Model)
        MujocoJointStates::SetRestPose(out_JointStates, Model);
}

float SetJointRotation::Process(float)
{
    // The copy comes before every early return, so a missing model or an empty chain still yields
    // the input pose.
    CopyJointStates(in_JointStates, out_JointStates);
    if (!Model || !Data)
        return 0.0f;
    const int32_t body = *in_Body;
    // CachedBody starts empty, so the first call builds the chain even for body -1.
    if (CachedBody != body) {
        // The end equal to the root: exactly the body's own joints, when all of them are actuated.
        Chain.Build(Model, body, body);
        CachedBody = body;
        ChainBuilds++;
    }
    if (Chain.QposAddresses.empty())
        return 0.0f;
    const double value = double(*in_TargetAngle);
    const bool additive = ReadPin<bool>(in_Additive);
    double* positions = out_JointStates.Positions();
    // With a position of 0.3 and a target of 0.2, additive gives 0.5 and absolute gives 0.2.
    for (int32_t p : Chain.QposAddresses)
        if (p >= 0 && uint32_t(p) < out_JointStates.NQ)
            positions[p] = additive ? positions[p] + value : value;
    double* velocities = out_JointStates.Velocities();
    for (int32_t d : Chain.DofAddresses)
        if (d >= 0 && d < out_JointStates.NV)
            velocities[d] = 0.0;
    return 0.0f;
}

} // namespace Tovin::MotionGraph
