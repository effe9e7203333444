/*
 * Turns the joint states of a motion graph into MuJoCo actuator controls and keeps the simulated
 * state within bounds. ValidateIncomingJointStates copies a value into m_Targets and limits the
 * copy, and ApplyJointStateTargets reads it to write ctrl, holding the present state where targets
 * are missing. SanitizeJointState and RepairRunawayJoint write qpos and qvel directly, while
 * CheckInstability changes no simulation state. The apply and sanitize passes share the link table
 * in m_ActuatorJoints, built on first need. Apart from the instability snapshot, messages go
 * through the flags of GetReports, so a condition that recurs is logged once until
 * ResetControlReports.
 */
#include <cmath>
#include <utility>

#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/MujocoControlDetail.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Physics/Mujoco/PolicyInferenceNode.h"

namespace Tovin {

using namespace MujocoControl;

namespace {

// Incoming target speeds are cut to 60, but a simulated speed above 120 is taken as broken and set
// to zero in SanitizeJointState.
constexpr double IncomingSpeedLimit = 60.0;
constexpr double StateSpeedLimit = 120.0;
constexpr double VelocityTargetLimit = 100.0;
constexpr double MaxPositionJump = 0.5;
constexpr double RunawayDistance = 1.0;
constexpr double ForceKp = 200.0;
// Critical damping for a unit mass: 2 * sqrt(200) is about 28.28.
const double ForceKd = 2.0 * std::sqrt(std::max(ForceKp, 1.0));

bool TakesTargets(const std::vector<uint8_t>& follows, int actuator)
{
    // An actuator past the end of the list follows the targets, so an empty list means that all of
    // them do.
    return size_t(actuator) >= follows.size() || follows[size_t(actuator)] != 0;
}

} // namespace

namespace MujocoControl {

// One set of flags for the whole process, so scene instances share it and a message logged by one
// is not repeated by another.
Reports& GetReports()
{
    static Reports s_Reports;
    return s_Reports;
}

void ReportNonFiniteTarget(int actuator, int joint, bool position)
{
    // exchange sets the flag and returns its old value, so only the first call after a reset logs.
    // Position and velocity targets share this flag.
    if (!std::exchange(GetReports().NonFiniteTarget, true)) {
        if (position)
            TV_CORE_ERROR("MujocoSceneInstance: non-finite position target in JointStates for actuator {} (joint {}). "
                          "Falling back to current qpos.", actuator, joint);
        else
            TV_CORE_ERROR("MujocoSceneInstance: non-finite velocity target in JointStates for actuator {} (joint {}). "
                          "Falling back to current qvel.", actuator, joint);
    }
}

} // namespace MujocoControl

void MujocoSceneInstance::ResetControlReports() { GetReports() = {}; }

double MujocoSceneInstance::ClampToControlRange(int32_t actuator, double value) const
{
    if (!m_Model || actuator < 0 || actuator >= m_Model->nu)
        return value;
    return MujocoControl::ClampToControlRange(m_Model, actuator, value);
}

// Without targets, ApplyJointStateTargets holds the current state instead.
void MujocoSceneInstance::ClearJointStateTargets() { m_Targets.reset(); }

void MujocoSceneInstance::ValidateIncomingJointStates(const MotionGraph::JointStates& states)
{
    if (!HasSimulation())
        return;
    // While a policy that is not an overlay drives the model, targets are dropped, so stale ones
    // are not taken up again when it stops.
    if (IsPolicyActive(m_Model) && !IsOverlayWithActivePolicy()) {
        ClearJointStateTargets();
        return;
    }
    // Counts that promise more (or less) than the value holds would send the reads past its data.
    if (!states.FitsItsData()) {
        ClearJointStateTargets();
        if (!std::exchange(GetReports().UnfitValue, true))
            TV_CORE_ERROR("MujocoSceneInstance: JointStates value holds {} bytes, {} expected for nq={}, nv={}",
                          states.HeldBytes(), states.ExpectedBytes(), states.NQ, states.NV);
        return;
    }
    if (!m_Targets)
        m_Targets.emplace();
    MotionGraph::JointStates& targets = *m_Targets;
    targets.MotionDuration = 0.0f;
    targets.MotionTimePos = 0.0f;
    targets.NQ = states.NQ;
    targets.NV = states.NV;
    targets.Values.assign(states.Values.begin(), states.Values.end());
    const int nq = int(targets.NQ);
    const int nv = targets.NV;
    double* positions = targets.Positions();
    double* velocities = targets.Velocities();

    for (int j = 0; j < m_Model->njnt; j++) {
        const int a = m_Model->jnt_qposadr[j];
        // Addresses are tested against the incoming count, as the value may hold fewer positions
        // than the model has.
        if (!m_Model->jnt_limited[j] || !ValidAddress(a, nq))
            continue;
        const double current = positions[a];
        const double clamped = ClampToJointRange(m_Model, j, current);
        // A NaN entry gives a NaN difference, fails the comparison and stays in place;
        // ApplyJointStateTargets replaces it through FiniteOrCurrent.
        if (!(std::abs(current - clamped) > 1e-6))
            continue;
        positions[a] = clamped;
        const int d = m_Model->jnt_dofadr[j];
        // The old velocity target could still drive the joint past the limit it was just put on.
        if (ValidAddress(d, nv))
            velocities[d] = 0.0;
        if (!std::exchange(GetReports().IncomingOutOfRange, true))
            TV_CORE_WARN("MujocoSceneInstance: incoming JointStates out-of-range for joint '{}' (qpos {} -> {}, "
                         "range=[{}, {}]). Source is MotionGraph->GetJointStates().",
                         ObjectName(m_Model, mjOBJ_JOINT, j, "<unknown>"), current, clamped, m_Model->jnt_range[2 * j],
                         m_Model->jnt_range[2 * j + 1]);
    }
    for (int i = 0; i < nv; i++) {
        const double current = velocities[i];
        // A target speed of 75 becomes 60 and -75 becomes -60; NaN is again left for
        // ApplyJointStateTargets.
        const double clamped = std::max(-IncomingSpeedLimit, std::min(current, IncomingSpeedLimit));
        if (!(std::abs(current - clamped) > 1e-6))
            continue;
        velocities[i] = clamped;
        if (!std::exchange(GetReports().IncomingHighVelocity, true))
            TV_CORE_WARN("MujocoSceneInstance: incoming JointStates high velocity at dof {} (joint '{}'): {} -> {}. "
                         "Source is MotionGraph->GetJointStates().",
                         i, i < m_Model->nv ? ObjectName(m_Model, mjOBJ_JOINT, m_Model->dof_jntid[i], "<unknown>") : "<unknown>",
                         current, clamped);
    }
}

// Chooses a control that asks for what the joint or tendon already does: its current position or
// length, its current speed, or zero for force actuators. Other transmissions get 0 too.
void MujocoSceneInstance::SetHoldingControl(int32_t actuator)
{
    if (!HasSimulation() || actuator < 0 || actuator >= m_Model->nu)
        return;
    const int i = actuator;
    const int target = m_Model->actuator_trnid[2 * i];
    double value = 0.0;
    if (m_Model->actuator_trntype[i] == mjTRN_JOINT && ValidAddress(target, m_Model->njnt)) {
        const int a = m_Model->jnt_qposadr[target];
        const int d = m_Model->jnt_dofadr[target];
        switch (Classify(m_Model, i)) {
        case ActuatorKind::PositionLike: value = ValidAddress(a, m_Model->nq) ? m_Data->qpos[a] : 0.0; break;
        case ActuatorKind::VelocityLike: value = ValidAddress(d, m_Model->nv) ? m_Data->qvel[d] : 0.0; break;
        case ActuatorKind::ForceLike: break;
        }
        value = MujocoControl::ClampToControlRange(m_Model, i, value);
    } else if (m_Model->actuator_trntype[i] == mjTRN_TENDON && ValidAddress(target, m_Model->ntendon)) {
        switch (Classify(m_Model, i)) {
        case ActuatorKind::PositionLike: value = m_Data->ten_length[target]; break;
        case ActuatorKind::VelocityLike: value = m_Data->ten_velocity[target]; break;
        case ActuatorKind::ForceLike: break;
        }
        value = MujocoControl::ClampToControlRange(m_Model, i, value);
    }
    m_Data->ctrl[i] = value;
}

// Caches for each actuator the joint lookups that the control loops need. The callers rebuild the
// table only when its size differs from nu, which covers the first use.
void MujocoSceneInstance::BuildActuatorJoints()
{
    const mjModel* m = m_Model;
    m_ActuatorJoints.assign(size_t(m->nu), {});
    for (int i = 0; i < m->nu; i++) {
        MujocoActuatorJoint& link = m_ActuatorJoints[size_t(i)];
        link.Joint = ActuatorJoint(m, i);
        if (link.Joint < 0)
            continue;
        link.QposAddress = m->jnt_qposadr[link.Joint];
        link.DofAddress = m->jnt_dofadr[link.Joint];
        link.ValidQpos = ValidAddress(link.QposAddress, m->nq);
        link.ValidDof = ValidAddress(link.DofAddress, m->nv);
        link.Limited = m->jnt_limited[link.Joint] != 0;
        link.Range[0] = m->jnt_range[2 * link.Joint];
        link.Range[1] = m->jnt_range[2 * link.Joint + 1];
    }
}

// Puts the joint back on the nearer limit and stops it, as the speed that carried it out could do
// so again. Both addresses must be valid, which the caller checks. m_StateRepaired records that
// qpos and qvel were changed here.
void MujocoSceneInstance::RepairRunawayJoint(const MujocoActuatorJoint& link)
{
    const double current = m_Data->qpos[link.QposAddress];
    const double clamped = link.ClampToRange(current);
    m_Data->qpos[link.QposAddress] = clamped;
    m_Data->qvel[link.DofAddress] = 0.0;
    m_StateRepaired = true;
    if (!std::exchange(GetReports().RunawayRepair, true))
        TV_CORE_WARN("MujocoSceneInstance: repaired runaway joint state for '{}' (qpos {} -> {}, qvel reset).",
                     ObjectName(m_Model, mjOBJ_JOINT, link.Joint, "<unknown>"), current, clamped);
}

// Writes controls for the actuators that follow the targets, from the targets where they have an
// entry and from the current state where they do not. It does nothing while a policy is active or
// ControlledManually is set.
void MujocoSceneInstance::ApplyJointStateTargets()
{
    if (!HasSimulation() || IsPolicyActive(m_Model) || ControlledManually)
        return;
    const mjModel* m = m_Model;
    mjData* data = m_Data;
    if (!m_Targets) {
        for (int i = 0; i < m->nu; i++)
            if (TakesTargets(FollowsJointStates, i))
                SetHoldingControl(i);
        return;
    }
    const MotionGraph::JointStates& targets = *m_Targets;
    const int nq = int(targets.NQ);
    const int nv = targets.NV;
    if ((nq < m->nq || nv < m->nv) && !std::exchange(GetReports().SizeMismatch, true))
        TV_CORE_WARN("MujocoSceneInstance: JointStates smaller than model state (JointStates nq={}, nv={} | model nq={}, "
                     "nv={}). Missing indices will hold current state.", nq, nv, m->nq, m->nv);

    const double* positions = targets.Positions();
    const double* velocities = targets.Velocities();
    if (m_ActuatorJoints.size() != size_t(m->nu))
        BuildActuatorJoints();
    for (int i = 0; i < m->nu; i++) {
        // A joint far outside its limits (the limit constraint would fling it back) is put back on them
        // before any control reads it, whoever owns its actuators: a repair touches only that joint, so its
        // first actuator can do it as the loop reaches it.
        const MujocoActuatorJoint& link = m_ActuatorJoints[size_t(i)];
        if (link.Limited && link.ValidQpos && link.ValidDof) {
            const double current = data->qpos[link.QposAddress];
            // With a range of -1 to 1, a qpos of 1.8 is 0.8 outside and left to the limit
            // constraint, while 2.5 is 1.5 outside and put back to 1.
            if (std::abs(current - link.ClampToRange(current)) > RunawayDistance) [[unlikely]]
                RepairRunawayJoint(link);
        }
        if (!TakesTargets(FollowsJointStates, i))
            continue;
        const int target = m->actuator_trnid[2 * i];
        // Targets hold joint values only, so a tendon actuator is given the tendon's present
        // length or velocity. The first two gain parameters decide which, length winning when both
        // exceed 1e-6; with neither, the control is zero, moved into range.
        if (m->actuator_trntype[i] == mjTRN_TENDON) {
            if (!ValidAddress(target, m->ntendon))
                continue;
            const double* gain = m->actuator_gainprm + mjNGAIN * i;
            if (gain[0] > 1e-6)
                data->ctrl[i] = data->ten_length[target];
            else if (gain[1] > 1e-6)
                data->ctrl[i] = data->ten_velocity[target];
            else
                data->ctrl[i] = MujocoControl::ClampToControlRange(m_Model, i, 0.0);
            continue;
        }
        const int j = link.Joint;
        if (j < 0)
            continue;
        const int a = link.QposAddress;
        const int d = link.DofAddress;
        const bool validA = link.ValidQpos;
        const bool validD = link.ValidDof;
        // Read after the repair above, so the fallbacks and the jump limit start from the repaired
        // position.
        const double qpos = validA ? data->qpos[a] : 0.0;
        const double qvel = validD ? data->qvel[d] : 0.0;
        switch (Classify(m, i)) {
        case ActuatorKind::PositionLike: {
            double value = a >= 0 && a < nq ? positions[a] : qpos;
            value = FiniteOrCurrent(value, qpos, i, j, true);
            value = link.ClampToRange(value);
            if (validA) {
                const double desired = value;
                // Limits how far the control may lead the joint: at qpos 0.2 a target of 1.5 gives
                // 0.7. The bound moves with qpos, so later calls can still reach the target.
                value = std::max(qpos - MaxPositionJump, std::min(value, qpos + MaxPositionJump));
                if (std::abs(value - desired) > 1e-6 && !std::exchange(GetReports().PositionJump, true))
                    TV_CORE_WARN("MujocoSceneInstance: clamped large position target jump for actuator {} joint '{}': "
                                 "current={} desired={} clamped={}",
                                 i, ObjectName(m, mjOBJ_JOINT, j, "<unknown>"), qpos, desired, value);
            }
            data->ctrl[i] = MujocoControl::ClampToControlRange(m_Model, i, value);
            break;
        }
        case ActuatorKind::VelocityLike: {
            double value = d >= 0 && d < nv ? velocities[d] : qvel;
            // Left as NaN, the value would come out of the next line as -100, a full-speed
            // command.
            value = FiniteOrCurrent(value, qvel, i, j, false);
            value = std::max(-VelocityTargetLimit, std::min(value, VelocityTargetLimit));
            data->ctrl[i] = MujocoControl::ClampToControlRange(m_Model, i, value);
            break;
        }
        case ActuatorKind::ForceLike: {
            // A PD torque toward the targets; entries the targets lack hold the current state, and a
            // non-finite entry does too rather than turning the torque into NaN.
            const double qTarget = validA && a < nq ? FiniteOrCurrent(positions[a], qpos, i, j, true) : qpos;
            const double vTarget = validD && d < nv ? FiniteOrCurrent(velocities[d], qvel, i, j, false) : qvel;
            // With the joint 0.1 short of its target and moving 1 faster than asked, 200 * 0.1 -
            // 28.28 * 1 gives about -8.28, so it is braked. The position jump limit does not apply
            // here; only the control range bounds the torque.
            const double torque = ForceKd * (vTarget - qvel) + ForceKp * (qTarget - qpos);
            data->ctrl[i] = MujocoControl::ClampToControlRange(m, i, torque);
            break;
        }
        }
    }
}

// Repairs the state of actuated joints: a non-finite position falls back to qpos0, one outside the
// range is clamped, and an excessive speed is zeroed. While a policy is active, joints it does not
// drive are also held at their neutral pose. Joints without an actuator are not visited.
void MujocoSceneInstance::SanitizeJointState()
{
    if (!HasSimulation())
        return;
    const mjModel* m = m_Model;
    mjData* data = m_Data;
    const bool policy = IsPolicyActive(m_Model);
    const PolicyInferenceNode* primary = PolicyInferenceNode::GetPrimary();
    const PolicyInferenceNode* overlay = PolicyInferenceNode::GetOverlay();
    const bool policyJoints = PolicyInferenceNode::RunsOn(primary, m) || PolicyInferenceNode::RunsOn(overlay, m);
    if (m_ActuatorJoints.size() != size_t(m->nu))
        BuildActuatorJoints();
    for (int i = 0; i < m->nu; i++) {
        const MujocoActuatorJoint& link = m_ActuatorJoints[size_t(i)];
        const int j = link.Joint;
        if (j < 0 || !link.ValidQpos || !link.ValidDof || (policyJoints && IsPolicyJoint(j, m)))
            continue;
        const int a = link.QposAddress;
        const int d = link.DofAddress;
        double p = data->qpos[a];
        double v = data->qvel[d];
        bool changed = false;
        if (!std::isfinite(p)) {
            // The rest position may be non-finite itself, hence the second fallback; the clamp
            // that follows brings either one into the joint's range.
            p = std::isfinite(m->qpos0[a]) ? m->qpos0[a] : 0.0;
            changed = true;
        }
        const double limited = link.ClampToRange(p);
        if (std::abs(limited - p) > 1e-9) {
            p = limited;
            changed = true;
        }
        if (!(std::abs(v) <= StateSpeedLimit)) { // NaN and infinities too
            v = 0.0;
            changed = true;
        }
        bool write = changed;
        if (policy) {
            if (size_t(i) < ManualControl.size() && ManualControl[size_t(i)])
                continue;
            // Joints outside the policy stay at their neutral pose while it balances the robot.
            const double neutral = link.ClampToRange(std::isfinite(m->qpos0[a]) ? m->qpos0[a] : 0.0);
            if (std::abs(p - neutral) > 1e-9) {
                p = neutral;
                write = true;
            }
            if (std::abs(v) > 1e-9) {
                v = 0.0;
                write = true;
            }
        }
        if (!write)
            continue;
        data->qpos[a] = p;
        data->qvel[d] = v;
        // An external force left on the dof would push the repaired joint away again.
        data->qfrc_applied[d] = 0.0;
        if (!std::exchange(GetReports().SanitizedState, true))
            TV_CORE_WARN("MujocoSceneInstance: sanitized unstable joint state before control (joint='{}', qpos={}, "
                         "qvel={}).", ObjectName(m, mjOBJ_JOINT, j, "<unknown>"), p, v);
    }
}

// Logs one snapshot for the first dof whose acceleration or speed is out of bounds, then stays
// quiet through m_InstabilityReported. It only reads the state and repairs nothing.
void MujocoSceneInstance::CheckInstability(const char* label)
{
    if (!HasSimulation() || m_InstabilityReported || m_Model->nv == 0)
        return;
    const mjModel* m = m_Model;
    const mjData* data = m_Data;
    int dof = -1;
    for (int i = 0; i < m->nv; i++) {
        // Also true for NaN and infinite values, which fail every comparison.
        if (!(std::abs(data->qacc[i]) <= 100000.0 && std::abs(data->qvel[i]) <= 200.0)) {
            dof = i;
            break;
        }
    }
    if (dof < 0)
        return;
    const int joint = m->dof_jntid[dof];
    const bool validJoint = ValidAddress(joint, m->njnt);
    const int a = validJoint ? m->jnt_qposadr[joint] : -1;
    int actuator = -1;
    // validJoint guards the match: a joint of -1 could equal the result for an actuator that
    // drives no joint.
    for (int i = 0; i < m->nu && validJoint; i++)
        if (ActuatorJoint(m, i) == joint) {
            actuator = i;
            break;
        }
    // The first three qpos entries are the base position when the model starts with a free joint;
    // entries a smaller model lacks read as zero.
    auto base = [&](int k) { return k < m->nq ? data->qpos[k] : 0.0; };
    TV_CORE_ERROR("MujocoSceneInstance instability snapshot [{}]: dof={} joint='{}' qpos={} qvel={} qacc={} "
                  "qfrc_applied={} qfrc_actuator={} qfrc_constraint={} actuator={} actuatorName='{}' ctrl={} ncon={} "
                  "base=({}, {}, {}) time={}",
                  label ? label : "<unknown>", dof, ObjectName(m, mjOBJ_JOINT, validJoint ? joint : -1, "<none>"),
                  ValidAddress(a, m->nq) ? data->qpos[a] : 0.0, data->qvel[dof], data->qacc[dof],
                  data->qfrc_applied[dof], data->qfrc_actuator[dof], data->qfrc_constraint[dof], actuator,
                  ObjectName(m, mjOBJ_ACTUATOR, actuator, "<none>"), actuator >= 0 ? data->ctrl[actuator] : 0.0,
                  data->ncon, base(0), base(1), base(2), data->time);
    m_InstabilityReported = true;
}

} // namespace Tovin
