/*
 * Turns a policy's actions into joint torques on a MuJoCo model. The descriptor's per-joint maps
 * are flattened into arrays indexed like the actuated joint list, MapJoints finds each joint's
 * addresses, and BuildJointGains combines both into compact records, so it has to run after
 * MapJoints. Step refreshes the targets at the control period, through inference or, while
 * settling, from the defaults; in between it holds them and recomputes the PD torques from the
 * current state. A quick pass serves the ordinary case, and a guarded one handles bad numbers and
 * joints taken over by IK.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include <mujoco/mujoco.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"

namespace Tovin::MotionGraph {

namespace {

constexpr float ActionBound = 5.0f;
constexpr float TorqueBoundWithoutLimit = 300.0f;
constexpr float ExtremeTorqueFactor = 5.0f;
constexpr float ExtremeTorqueWithoutLimit = 5000.0f;
constexpr const char* ArmJointParts[] = {"shoulder_pitch", "shoulder_roll", "shoulder_yaw", "elbow",
                                         "wrist_roll",     "wrist_pitch",   "wrist_yaw"};

float At(const std::vector<float>& values, size_t i, float fallback = 0.0f)
{
    return i < values.size() ? values[i] : fallback;
}

bool IsArmJoint(const std::string& name)
{
    return std::any_of(std::begin(ArmJointParts), std::end(ArmJointParts),
                       [&](const char* part) { return name.find(part) != std::string::npos; });
}

// An instance of this model on which the IK overlay may own actuators; only then is each joint asked.
bool OverlayMayOwnJoints(const mjModel* model)
{
    static const std::vector<MujocoSceneInstance*>& live = MujocoSceneInstance::GetLiveInstances();
    // Dirty ownership counts as possible ownership even with an empty list, since the list may
    // then be stale.
    for (const MujocoSceneInstance* instance : live)
        if (instance->GetModel() == model && instance->IKOverlayEnabled &&
            (instance->OwnershipDirty || !instance->IKOverlayActuatorList.empty()))
            return true;
    return false;
}

bool JointIsIKOwned(const mjModel* model, int32_t joint)
{
    // Scans the actuators because ownership is asked per actuator, not per joint; trnid holds two
    // entries for each, the first being the joint.
    for (int a = 0; a < model->nu; a++)
        if (model->actuator_trntype[a] == mjTRN_JOINT && model->actuator_trnid[2 * a] == joint &&
            MujocoSceneInstance::IsActuatorIKOwned(a))
            return true;
    return false;
}

} // namespace

void PolicyInferenceNode::BuildJointDefaults()
{
    const size_t n = m_ActuatedJoints.size();
    if (n == 0)
        return;
    // A joint the descriptor does not mention gets default 0 and scale 1, so its clamped action
    // becomes the target position unchanged.
    m_DefaultPositions.assign(n, 0.0f);
    m_ActionScaleValues.assign(n, 1.0f);
    for (size_t i = 0; i < n; i++) {
        if (auto it = m_DefaultJointPos.find(m_ActuatedJoints[i]); it != m_DefaultJointPos.end())
            m_DefaultPositions[i] = it->second;
        if (auto it = m_ActionScales.find(m_ActuatedJoints[i]); it != m_ActionScales.end())
            m_ActionScaleValues[i] = it->second;
    }
}

void PolicyInferenceNode::BuildJointGains()
{
    const size_t n = m_ActuatedJoints.size();
    m_KpValues.assign(n, m_KpDefault);
    m_KdValues.assign(n, m_KdDefault);
    m_EffortLimits.assign(n, m_EffortDefault);
    m_ArmatureValues.assign(n, m_ArmatureDefault);
    for (size_t i = 0; i < n; i++) {
        const std::string& name = m_ActuatedJoints[i];
        for (auto [map, into] : {std::pair{&m_JointKp, &m_KpValues}, std::pair{&m_JointKd, &m_KdValues},
                                 std::pair{&m_JointEffort, &m_EffortLimits}, std::pair{&m_JointArmature, &m_ArmatureValues}})
            if (auto it = map->find(name); it != map->end())
                (*into)[i] = it->second;
    }
    // The step's usual pass reads each joint's addresses, gains, bound and reporting threshold from one
    // record; a joint missing from the model has none, and a limit that is not finite always takes the
    // guarded pass.
    m_PdJoints.clear();
    for (size_t i = 0; i < n; i++) {
        const int32_t a = i < m_QposAdr.size() ? m_QposAdr[i] : -1;
        const int32_t dof = i < m_DofAdr.size() ? m_DofAdr[i] : -1;
        if (a < 0 || dof < 0)
            continue;
        const float lim = m_EffortLimits[i];
        const float bound = lim > 0.0f ? lim : TorqueBoundWithoutLimit;
        // A limit of 80 clamps at 80 and reports above 400; a limit of 0 counts as none, clamps at
        // 300 and reports above 5000. The -1 for a non-finite limit lies below any absolute
        // torque, so the comparison in ApplyTorques always fails.
        const float reportAbove = !std::isfinite(lim) ? -1.0f : lim > 0.0f ? ExtremeTorqueFactor * lim : ExtremeTorqueWithoutLimit;
        m_PdJoints.push_back({uint32_t(i), a, dof, m_KpValues[i], m_KdValues[i], bound, reportAbove});
    }
    // ApplyTorques compares this count with the joint list and skips the quick pass when they
    // differ.
    m_PdJointsFor = n;
}

void PolicyInferenceNode::MapJoints()
{
    if (!m_Model || m_ActuatedJoints.empty())
        return;
    const mjModel* m = m_Model;
    m_BaseQposAdr = m_BaseDofAdr = 0;
    m_BaseFound = false;
    for (int j = 0; j < m->njnt; j++) {
        if (m->jnt_type[j] == mjJNT_FREE) {
            m_BaseQposAdr = m->jnt_qposadr[j];
            m_BaseDofAdr = m->jnt_dofadr[j];
            // A free joint takes seven qpos and six qvel entries, so the last ones, at offsets 6
            // and 5, must lie inside the arrays: address 0 with nq 7 passes, with nq 6 it does
            // not.
            m_BaseFound = m_BaseQposAdr >= 0 && m_BaseDofAdr >= 0 && m_BaseQposAdr + 6 < m->nq && m_BaseDofAdr + 5 < m->nv;
            break;
        }
    }

    const size_t n = m_ActuatedJoints.size();
    m_QposAdr.assign(n, -1);
    m_DofAdr.assign(n, -1);
    m_JointIds.assign(n, -1);
    std::vector<int32_t> policyJoints;
    std::unordered_map<std::string, int32_t> positionOf;
    for (size_t i = 0; i < n; i++)
        positionOf[m_ActuatedJoints[i]] = int32_t(i);
    for (size_t i = 0; i < n; i++) {
        const int id = mj_name2id(m, mjOBJ_JOINT, m_ActuatedJoints[i].c_str());
        // A joint unknown to the model keeps -1 in all three tables and is passed over when
        // torques are applied; mapping goes on with the rest.
        if (id < 0) {
            TV_CORE_ERROR("PolicyInferenceNode: could not find joint '{}' in MuJoCo model.", m_ActuatedJoints[i]);
            continue;
        }
        m_QposAdr[i] = m->jnt_qposadr[id];
        m_DofAdr[i] = m->jnt_dofadr[id];
        m_JointIds[i] = id;
        policyJoints.push_back(id);
    }
    SetJointIndices(std::move(policyJoints));
    m_UndrivenJoints.clear();
    for (int i = 0; i < m->nu; i++) {
        if (m->actuator_trntype[i] != mjTRN_JOINT)
            continue;
        const int j = m->actuator_trnid[2 * i];
        // What remains are joints that have an actuator but are not driven by this policy;
        // CompensateUndrivenJoints holds them later.
        if (j < 0 || j >= m->njnt || m->jnt_type[j] == mjJNT_FREE || DrivesJoint(j))
            continue;
        const int dof = m->jnt_dofadr[j];
        if (dof >= 0 && dof < m->nv)
            m_UndrivenJoints.emplace_back(j, dof);
    }

    // An explicit list wins; the arm name heuristic fills it only when it is empty.
    if (m_FreezeJoints.empty() && m_FreezeArms)
        for (const std::string& name : m_ActuatedJoints)
            if (IsArmJoint(name))
                m_FreezeJoints.push_back(name);
    m_FrozenIndices.clear();
    for (const std::string& name : m_FreezeJoints)
        if (auto it = positionOf.find(name); it != positionOf.end())
            m_FrozenIndices.push_back(it->second);
    if (!m_FrozenIndices.empty())
        TV_CORE_INFO("PolicyInferenceNode: freezing {} joints (indices: {}..{})", m_FrozenIndices.size(),
                     m_FrozenIndices.front(), m_FrozenIndices.back());
}

[[gnu::always_inline]] inline void PolicyInferenceNode::ApplyTorques(mjData_* d)
{
    const mjModel* m = m_Model;
    const size_t n = m_ActuatedJoints.size();
    const bool askOverlay = OverlayMayOwnJoints(m);
    // The usual step: every torque finite and below its reporting threshold. A finite torque needs finite
    // inputs, so one comparison per joint finds every case the guarded pass below handles.
    if (!askOverlay && m_PdJointsFor == n && m_Targets.size() == n) {
        const float* targets = m_Targets.data();
        const double* qpos = d->qpos;
        const double* qvel = d->qvel;
        double* applied = d->qfrc_applied;
        bool guarded = false;
        for (const PdJoint& joint : m_PdJoints) {
            // Stiffness on the position error minus damping on the velocity. With target 0.5,
            // position 0.3, velocity 1, Kp 100 and Kd 2 the torque is 20 - 2 = 18.
            const float tau = (targets[joint.Index] - float(qpos[joint.Qpos])) * joint.Kp - joint.Kd * float(qvel[joint.Dof]);
            // Written as a negated less-or-equal so that a NaN torque, for which the comparison is
            // false, also asks for the guarded pass.
            guarded |= !(std::abs(tau) <= joint.ReportAbove);
            applied[joint.Dof] = double(std::clamp(tau, -joint.Bound, joint.Bound));
        }
        if (!guarded)
            return;
    }
    // Recomputes the mapped joints, replacing whatever the quick pass already wrote, NaN included.
    ApplyGuardedTorques(d, askOverlay);
}

void PolicyInferenceNode::Step(mjData_* data)
{
    if (!m_Model || !data || !IsReady() || !m_Session)
        return;
    // Only the primary clears the forces, since an overlay's torques are laid over the primary's
    // result. The primary therefore has to step first, or it would wipe the overlay's.
    if (!m_IsOverlay)
        std::fill_n(data->qfrc_applied, m_Model->nv, 0.0);
    m_TimeAccumulator += float(m_Model->opt.timestep);
    if (m_TimeAccumulator >= m_ControlPeriod) {
        // Subtracting instead of zeroing carries the remainder over: with a timestep of 0.004 and
        // a period of 0.01 the third step reaches 0.012 and leaves 0.002. One call runs at most
        // one tick.
        m_TimeAccumulator -= m_ControlPeriod;
        if (m_SettleTicksLeft > 0) {
            m_SettleTicksLeft--;
            // While settling, the joints are driven to their defaults and the last action is
            // zeroed, so no earlier action lingers when inference starts.
            m_Targets = m_DefaultPositions;
            m_LastAction.assign(m_ActuatedJoints.size(), 0.0f);
        } else if (!RunInference()) {
            // When inference fails, this step applies no torques; for the primary the forces stay
            // at the zeros written above.
            return;
        }
    }
    ApplyTorques(data);
    if (!m_IsOverlay && !m_UndrivenJoints.empty())
        CompensateUndrivenJoints(data);
}

bool PolicyInferenceNode::ApplyActions(const float* actions)
{
    const size_t n = m_ActuatedJoints.size();
    // The caller's buffer must hold one value per actuated joint, as the loop reads that many.
    m_LastAction.resize(n);
    for (size_t i = 0; i < n; i++) {
        float a = actions[i];
        if (!std::isfinite(a)) {
            TV_CORE_ERROR("PolicyInferenceNode: non-finite action at index {} (setting to 0)", i);
            a = 0.0f;
        }
        // Clamped before it is stored, so target and remembered action agree: an action of 8
        // becomes 5, and with scale 0.25 and default 0.1 the target is 1.35.
        m_LastAction[i] = std::clamp(a, -ActionBound, ActionBound);
    }
    m_ControlStepCount++;
    if (m_Targets.size() != n)
        m_Targets = m_DefaultPositions;
    m_Targets.resize(n, 0.0f);
    for (size_t i = 0; i < n; i++) {
        const float defaultPosition = At(m_DefaultPositions, i);
        const float target = At(m_ActionScaleValues, i, 1.0f) * m_LastAction[i] + defaultPosition;
        m_Targets[i] = std::isfinite(target) ? target : defaultPosition;
    }
    // Runs after the targets are computed so that it overrides them. The remembered action is
    // zeroed too, matching the default position the joint is held at.
    for (const int32_t k : m_FrozenIndices) {
        if (k < 0)
            continue;
        if (size_t(k) < m_Targets.size())
            m_Targets[size_t(k)] = At(m_DefaultPositions, size_t(k));
        if (size_t(k) < m_LastAction.size())
            m_LastAction[size_t(k)] = 0.0f;
    }
    return true;
}

void PolicyInferenceNode::ReportTorqueFault(const char* kind, size_t joint, int32_t dof, float q, float qd,
                                            float target, float kp, float kd, float lim, const float* tau)
{
    // Callers test this flag first, so one fault is logged while later ones are still handled,
    // silently.
    m_TorqueFaultReported = true;
    const char* name = joint < m_ActuatedJoints.size() ? m_ActuatedJoints[joint].c_str() : "<unknown>";
    if (tau)
        TV_CORE_ERROR("PolicyInferenceNode: torque fault({}) joint='{}' dof={} qpos={} qvel={} target={} kp={} kd={} "
                      "lim={} tau={}", kind, name, dof, q, qd, target, kp, kd, lim, *tau);
    else
        TV_CORE_ERROR("PolicyInferenceNode: torque fault({}) joint='{}' dof={} qpos={} qvel={} target={} kp={} kd={} "
                      "lim={}", kind, name, dof, q, qd, target, kp, kd, lim);
}

void PolicyInferenceNode::ApplyGuardedTorques(mjData_* d, bool askOverlay)
{
    const mjModel* m = m_Model;
    const size_t n = m_ActuatedJoints.size();
    // A table shorter than the joint list reads as 0 (an address as -1) past its end.
    for (std::vector<float>* values : {&m_Targets, &m_KpValues, &m_KdValues, &m_EffortLimits})
        if (values->size() < n)
            values->resize(n, 0.0f);
    for (std::vector<int32_t>* addresses : {&m_QposAdr, &m_DofAdr, &m_JointIds})
        if (addresses->size() < n)
            addresses->resize(n, -1);
    const float* targets = m_Targets.data();
    const float* kps = m_KpValues.data();
    const float* kds = m_KdValues.data();
    const float* limits = m_EffortLimits.data();
    const int32_t* qposAdr = m_QposAdr.data();
    const int32_t* dofAdr = m_DofAdr.data();
    for (size_t i = 0; i < n; i++) {
        const int32_t a = qposAdr[i];
        const int32_t dof = dofAdr[i];
        // A joint that IK owns is skipped entirely, so its force keeps the value it had on entry.
        if (a < 0 || dof < 0 || (askOverlay && JointIsIKOwned(m, m_JointIds[i])))
            continue;
        const float target = targets[i], kp = kps[i], kd = kds[i], lim = limits[i];
        const float q = float(d->qpos[a]);
        const float qd = float(d->qvel[dof]);
        // Inputs are tested before use; a bad one gives this joint zero force while the others
        // carry on.
        if (!std::isfinite(q) || !std::isfinite(qd) || !std::isfinite(target) || !std::isfinite(kp) ||
            !std::isfinite(kd) || !std::isfinite(lim)) [[unlikely]] {
            if (!m_TorqueFaultReported)
                ReportTorqueFault("non-finite", i, dof, q, qd, target, kp, kd, lim, nullptr);
            d->qfrc_applied[dof] = 0.0;
            continue;
        }
        const float tau = (target - q) * kp - kd * qd;
        if (!std::isfinite(tau)) [[unlikely]] {
            if (!m_TorqueFaultReported)
                ReportTorqueFault("non-finite tau", i, dof, q, qd, target, kp, kd, lim, &tau);
            d->qfrc_applied[dof] = 0.0;
            continue;
        }
        const float extreme = lim > 0.0f ? ExtremeTorqueFactor * lim : ExtremeTorqueWithoutLimit;
        // An extreme torque is reported but still applied, limited by the clamp below.
        if (std::abs(tau) > extreme && !m_TorqueFaultReported) [[unlikely]]
            ReportTorqueFault("extreme tau", i, dof, q, qd, target, kp, kd, lim, &tau);
        const float bound = lim > 0.0f ? lim : TorqueBoundWithoutLimit;
        d->qfrc_applied[dof] = double(std::clamp(tau, -bound, bound));
    }
}

// Joints no ready policy drives are held against gravity and the velocity-dependent forces.
void PolicyInferenceNode::CompensateUndrivenJoints(mjData_* d)
{
    const ::Tovin::PolicyInferenceNode* overlay = GetOverlay();
    const bool overlayDrives = overlay && overlay->IsActive();
    // MuJoCo keeps the bias force on the left side of the equation of motion, so applying it with
    // the same sign cancels it. A joint driven by an active overlay is left alone, or its torque
    // would be overwritten.
    for (const auto& [joint, dof] : m_UndrivenJoints)
        if (!overlayDrives || !overlay->DrivesJoint(joint))
            d->qfrc_applied[dof] = d->qfrc_bias[dof];
}

} // namespace Tovin::MotionGraph
