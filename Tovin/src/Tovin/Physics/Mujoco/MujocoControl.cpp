/*
 * Advances the simulation by a frame, either split over PreStep, ApplyControl and SimulatePhysics,
 * called in that order, or in one call with substeps. Both routes load the pending body forces,
 * prepare the joint state, run mj_step1, write the controls, run mj_step2 and then clear the
 * forces. Control sits between the two halves because mj_step1 computes what depends on position
 * and velocity, and mj_step2 uses the controls to integrate.
 */
#include <algorithm>

#include "Tovin/Physics/Mujoco/MujocoControlDetail.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"

namespace Tovin {

using namespace MujocoControl;

void MujocoSceneInstance::AddBodyForce(int32_t body, const glm::vec3& force, const glm::vec3& torque)
{
    // The buffer holds six floats per body, force before torque, as xfrc_applied does: body 2 owns
    // 12 to 17. Repeated calls add up, and a call is dropped while the buffer does not fit the
    // model.
    if (!HasSimulation() || body < 0 || body >= m_Model->nbody || PendingForces.size() != size_t(6 * m_Model->nbody))
        return;
    float* slot = PendingForces.data() + 6 * body;
    for (int k = 0; k < 3; k++) {
        slot[k] += force[k];
        slot[3 + k] += torque[k];
    }
}

void MujocoSceneInstance::ApplyPendingForces()
{
    if (!HasSimulation() || m_Model->nbody == 0)
        return;
    const size_t count = size_t(6 * m_Model->nbody);
    // MuJoCo keeps xfrc_applied from step to step, so without this reset an old force would go on
    // acting.
    std::fill_n(m_Data->xfrc_applied, count, 0.0);
    if (PendingForces.size() == count)
        for (size_t i = 0; i < count; i++)
            m_Data->xfrc_applied[i] += double(PendingForces[i]);
}

void MujocoSceneInstance::ClearPendingForces() { std::fill(PendingForces.begin(), PendingForces.end(), 0.0f); }

void MujocoSceneInstance::BuildGravityCompensationDofs()
{
    GravityCompensationDofs.assign(m_Model ? size_t(m_Model->nv) : 0, 0);
    if (!m_Model)
        return;
    // Marks every degree of freedom of a joint that an actuator drives directly, so a driven ball
    // joint marks three. Other transmissions mark none.
    for (int i = 0; i < m_Model->nu; i++) {
        const int joint = ActuatorJoint(m_Model, i);
        if (joint < 0)
            continue;
        for (int d = 0; d < m_Model->nv; d++)
            if (m_Model->dof_jntid[d] == joint)
                GravityCompensationDofs[size_t(d)] = 1;
    }
}

void MujocoSceneInstance::ApplyGravityCompensation()
{
    if (!HasSimulation())
        return;
    m_BiasScratch.resize(size_t(m_Model->nv));
    // The 0 leaves accelerations out, so the result holds gravity together with the Coriolis and
    // centrifugal forces.
    mj_rne(m_Model, m_Data, 0, m_BiasScratch.data());
    CompensateGravity(m_BiasScratch.data());
}

void MujocoSceneInstance::CompensateGravity(const double* bias)
{
    const size_t nv = size_t(m_Model->nv);
    // Overwrites the whole array: unmarked degrees of freedom get 0, as do those past the end of
    // the mark table.
    for (size_t i = 0; i < nv; i++)
        m_Data->qfrc_applied[i] = i < GravityCompensationDofs.size() && GravityCompensationDofs[i] ? bias[i] : 0.0;
}

void MujocoSceneInstance::PrepareStep()
{
    SanitizeJointState();
    if (IsPolicyActive(m_Model)) {
        ApplyPolicyJointMask();
        HoldNonPolicyJoints();
    }
}

// Targets, then the overlay, then the policy (which always runs); gravity is compensated unless a
// running policy owns the step. Right after mj_step1 the bias forces are those mj_step1 left in
// qfrc_bias (the same inverse dynamics on the same state), unless a repair has moved the state since.
void MujocoSceneInstance::RunControlPhase(bool afterStep1)
{
    m_StateRepaired = false;
    ApplyJointStateTargets();
    const bool overlayActive = ApplyIKOverlay();
    const bool policyRan = RunPolicyControl();
    if ((!policyRan && !overlayActive) || !IsPolicyActive(m_Model)) {
        if (afterStep1 && !m_StateRepaired)
            CompensateGravity(m_Data->qfrc_bias);
        else
            ApplyGravityCompensation();
    }
}

void MujocoSceneInstance::PreStep(const StepContext&)
{
    if (!HasSimulation())
        return;
    ApplyPendingForces();
    PrepareStep();
    mj_step1(m_Model, m_Data);
}

void MujocoSceneInstance::ApplyControl(const StepContext&)
{
    // Other tasks may have moved the state since PreStep.
    if (HasSimulation())
        RunControlPhase(false);
}

void MujocoSceneInstance::SimulatePhysics(const StepContext&)
{
    if (!HasSimulation())
        return;
    mj_step2(m_Model, m_Data);
    CheckInstability("SimulatePhysics");
    ClearPendingForces();
    ReportFullBuffers();
}

void MujocoSceneInstance::SimulateWithSubsteps(const StepContext&, int32_t substeps)
{
    if (!HasSimulation())
        return;
    ApplyPendingForces();
    // The forces loaded above act in full during every substep; they are not divided among them.
    for (int32_t k = 0; k < substeps; k++) {
        PrepareStep();
        mj_step1(m_Model, m_Data);
        RunControlPhase(true);
        mj_step2(m_Model, m_Data);
        CheckInstability("SimulateWithSubsteps");
    }
    ClearPendingForces();
    ReportFullBuffers();
}

} // namespace Tovin
