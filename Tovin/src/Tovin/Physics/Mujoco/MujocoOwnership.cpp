/*
 * Decides, actuator by actuator, whether control comes from the joint-state targets, a script, the
 * IK overlay or a policy. FollowsJointStates and ManualControl hold the choices; changing them
 * sets OwnershipDirty, and RebuildOwnership derives the overlay's actuators from them before they
 * are next used. RunPolicyControl silences or holds actuators and then steps the policies, while
 * ApplyIKOverlay writes controls for the actuators the overlay owns. The gains that masking sets
 * to zero are saved beforehand and put back once the primary policy no longer runs. The overlay
 * switch and the chain names are shared by the whole process.
 */
#include <string>
#include <unordered_set>
#include <utility>

#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/MujocoControlDetail.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Physics/Mujoco/PolicyInferenceNode.h"

namespace Tovin {

using namespace MujocoControl;

namespace {

bool s_IKOverlaySwitch = true;
// Names outlive the instances they were applied to: ResetOwnership reads them to mark the chains
// again.
std::unordered_set<std::string> s_IKChains;

// Bound on overlay velocity commands, in the joint's own units per second.
constexpr double OverlayVelocityLimit = 100.0;

// The primary policy runs (on that model, or on any for null).
bool PrimaryRuns(const mjModel* model = nullptr)
{
    const PolicyInferenceNode* primary = PolicyInferenceNode::GetPrimary();
    return primary && primary->IsActive() && (!model || primary->GetModel() == model);
}

// The tables can be shorter than the actuator count, so beyond answers for an index past the end.
// An empty FollowsJointStates read with true means that every actuator follows the targets.
bool Entry(const std::vector<uint8_t>& table, int index, bool beyond)
{
    return size_t(index) < table.size() ? table[size_t(index)] != 0 : beyond;
}

} // namespace

bool MujocoSceneInstance::IsOverlayWithActivePolicy() const { return IKOverlayEnabled && PrimaryRuns(m_Model); }

// False while the IK overlay is enabled, although RunPolicyControl still steps the policies then.
bool MujocoSceneInstance::IsPolicyDriven() const { return IsPolicyActive(m_Model) && !IKOverlayEnabled; }

// Asks both the primary and the overlay policy node; a null model accepts a node on any model.
bool MujocoSceneInstance::IsPolicyJoint(int32_t joint, const mjModel_* model)
{
    if (joint < 0)
        return false;
    for (const PolicyInferenceNode* node : {PolicyInferenceNode::GetPrimary(), PolicyInferenceNode::GetOverlay()})
        if (node && node->IsActive() && (!model || node->GetModel() == model) && node->DrivesJoint(joint))
            return true;
    return false;
}

// The index refers to the primary policy's model, so instances on another model are passed over.
// The answer is false when no primary policy runs.
bool MujocoSceneInstance::IsActuatorIKOwned(int32_t actuator)
{
    if (actuator < 0 || !PrimaryRuns())
        return false;
    const mjModel* model = PolicyInferenceNode::GetPrimary()->GetModel();
    for (MujocoSceneInstance* instance : GetLiveInstances()) {
        if (!instance->IKOverlayEnabled || instance->m_Model != model)
            continue;
        // A chain may have changed since the last rebuild, which would leave the table read below
        // out of date.
        if (instance->OwnershipDirty && instance->HasSimulation())
            instance->RebuildOwnership();
        if (Entry(instance->IKOverlayActuators, actuator, false))
            return true;
    }
    return false;
}

void MujocoSceneInstance::AddIKChain(const std::string& name)
{
    if (name.empty())
        return;
    // The name is kept even if no live instance knows it, so that a later ResetOwnership can still
    // apply it.
    s_IKChains.insert(name);
    for (MujocoSceneInstance* instance : GetLiveInstances())
        instance->SetIKChainEnabled(name, true);
}

void MujocoSceneInstance::RemoveIKChain(const std::string& name)
{
    if (name.empty())
        return;
    s_IKChains.erase(name);
    // The chain's actuators go back to following the targets, whether or not the name had been
    // registered.
    for (MujocoSceneInstance* instance : GetLiveInstances())
        instance->SetIKChainEnabled(name, false);
}

void MujocoSceneInstance::SetIKOverlayEnabled(bool enabled)
{
    s_IKOverlaySwitch = enabled;
    TV_CORE_INFO("MujocoSceneInstance: IK overlay globally {}.", enabled ? "enabled" : "disabled");
    // Ownership need not be rebuilt here: the tables do not depend on this switch, which is tested
    // where they are used.
    for (MujocoSceneInstance* instance : GetLiveInstances())
        instance->IKOverlayEnabled = enabled;
}

bool MujocoSceneInstance::IsIKOverlayGloballyEnabled() { return s_IKOverlaySwitch; }

// The name is tried as an actuator first and then as a joint, in which case every actuator on that
// joint is switched. Returns whether an actuator was found, even if its entry already had the
// wanted value.
bool MujocoSceneInstance::SetIKChainEnabled(const std::string& name, bool enable)
{
    if (!m_Model || name.empty())
        return false;
    // Entries added by the resize follow the targets; existing choices stay as they are.
    FollowsJointStates.resize(size_t(m_Model->nu), 1);
    // Enabling a chain takes its actuators off the targets, which is what lets RebuildOwnership
    // give them to the overlay.
    const uint8_t follows = enable ? 0 : 1;
    bool written = false;
    const int actuator = mj_name2id(m_Model, mjOBJ_ACTUATOR, name.c_str());
    if (actuator >= 0) {
        FollowsJointStates[size_t(actuator)] = follows;
        written = true;
    } else if (const int joint = mj_name2id(m_Model, mjOBJ_JOINT, name.c_str()); joint >= 0) {
        for (int i = 0; i < m_Model->nu; i++)
            if (ActuatorJoint(m_Model, i) == joint) {
                FollowsJointStates[size_t(i)] = follows;
                written = true;
            }
    }
    if (written)
        OwnershipDirty = true;
    return written;
}

// After a rebuild every actuator takes the targets and none is manual; the registered chains are
// handed to the overlay again.
void MujocoSceneInstance::ResetOwnership()
{
    // m_Model must be set before this call.
    const size_t nu = size_t(m_Model->nu);
    FollowsJointStates.assign(nu, 1);
    ManualControl.assign(nu, 0);
    IKOverlayActuators.clear();
    IKOverlayActuatorList.clear();
    OwnershipDirty = true;
    // With the saved gains dropped, the next ApplyPolicyJointMask captures the model's gains
    // afresh instead of restoring values from before the rebuild.
    m_SavedGains.clear();
    m_SavedGainsValid = false;
    m_GainsRestorePending = false;
    // This has to follow the assignments above, which would otherwise wipe the chain marks.
    for (const std::string& name : s_IKChains)
        SetIKChainEnabled(name, true);
}

// The overlay gets the actuators that neither follow the targets nor are manual. With follows {1,
// 0, 0} and manual {0, 0, 1}, only actuator 1 qualifies. The byte table serves lookups by index
// and the list serves iteration; both must be filled together.
void MujocoSceneInstance::RebuildOwnership()
{
    const int nu = m_Model ? m_Model->nu : 0;
    IKOverlayActuators.assign(size_t(nu), 0);
    IKOverlayActuatorList.clear();
    for (int i = 0; i < nu; i++)
        if (!Entry(FollowsJointStates, i, true) && !Entry(ManualControl, i, false)) {
            IKOverlayActuators[size_t(i)] = 1;
            IKOverlayActuatorList.push_back(i);
        }
    OwnershipDirty = false;
}

bool MujocoSceneInstance::ApplyIKOverlay()
{
    if (!HasSimulation() || !IKOverlayEnabled)
        return false;
    if (OwnershipDirty)
        RebuildOwnership();
    if (IKOverlayActuatorList.empty() && GetReports().OverlayWithoutActuators)
        return false; // warned already
    const mjModel* m = m_Model;
    mjData* data = m_Data;
    const MotionGraph::JointStates* targets = GetJointStateTargets();
    // Counts of 0 stand in for missing targets, so targets is read only after an address check
    // against them.
    const int nq = targets ? int(targets->NQ) : 0;
    const int nv = targets ? targets->NV : 0;
    for (const int i : IKOverlayActuatorList) {
        const int target = m->actuator_trnid[2 * i];
        const ActuatorKind kind = Classify(m, i);
        // Stays 0 for joint actuators that are neither position-like nor velocity-like, and for
        // transmissions other than joint and tendon.
        double value = 0.0;
        if (m->actuator_trntype[i] == mjTRN_JOINT && ValidAddress(target, m->njnt)) {
            const int a = m->jnt_qposadr[target];
            const int d = m->jnt_dofadr[target];
            if (kind == ActuatorKind::PositionLike) {
                const double current = ValidAddress(a, m->nq) ? data->qpos[a] : 0.0;
                // A joint without a target is commanded to its current position, so it holds still
                // rather than moving to 0.
                value = ValidAddress(a, nq) ? FiniteOrCurrent(targets->Positions()[a], current, i, target, true) : current;
                // The control range is applied last and so has the final say over the joint range.
                value = ClampToControlRange(i, ClampToJointRange(m, target, value));
            } else if (kind == ActuatorKind::VelocityLike) {
                const double current = ValidAddress(d, m->nv) ? data->qvel[d] : 0.0;
                value = ValidAddress(d, nv) ? FiniteOrCurrent(targets->Velocities()[d], current, i, target, false) : current;
                // A target of 250 is cut to 100 before the control range is applied.
                value = ClampToControlRange(i, std::max(-OverlayVelocityLimit, std::min(value, OverlayVelocityLimit)));
            }
        } else if (m->actuator_trntype[i] == mjTRN_TENDON && ValidAddress(target, m->ntendon)) {
            // Tendons have no entry in the joint-state targets; their current length or velocity
            // is used as the command.
            if (kind == ActuatorKind::PositionLike)
                value = data->ten_length[target];
            else if (kind == ActuatorKind::VelocityLike)
                value = data->ten_velocity[target];
            value = ClampToControlRange(i, value);
        }
        data->ctrl[i] = value;
    }
    if (!IKOverlayActuatorList.empty()) {
        ControlOwner = 3;
        // The exchange sets the flag and returns its old value, so the message is not repeated on
        // each step.
        if (!std::exchange(GetReports().OverlayActive, true))
            TV_CORE_INFO("MujocoSceneInstance: IK overlay active; {} IK-owned actuators override policy for their chains.",
                         IKOverlayActuatorList.size());
        return true;
    }
    // The same flag feeds the early return near the top, which ends later calls while the list
    // stays empty.
    if (!std::exchange(GetReports().OverlayWithoutActuators, true))
        TV_CORE_WARN("MujocoSceneInstance: IK overlay enabled but no IK-owned actuators were configured. Set per-actuator "
                     "IK ownership for LIMBIK chain joints.");
    return false;
}

bool MujocoSceneInstance::RunPolicyControl()
{
    if (!HasSimulation())
        return false;
    if (PrimaryRuns(m_Model)) {
        // Both calls write ctrl, and the second also clears qfrc_applied, so running them after
        // StepPolicies would overwrite what it had left there.
        if (IsPolicyActive(m_Model)) {
            ApplyPolicyJointMask();
            HoldNonPolicyJoints();
        }
        PolicyInferenceNode::StepPolicies(m_Model, m_Data);
        ControlOwner = 2;
        return true;
    }
    // Reached when no primary policy runs on this model. Clearing the pending flag makes the
    // restore happen once; the saved values stay valid for the next activation.
    if (m_GainsRestorePending && m_SavedGainsValid) {
        const size_t count = std::min(size_t(m_Model->nu), m_SavedGains.size());
        for (size_t j = 0; j < count; j++)
            RestoreSavedGains(int32_t(j));
        m_GainsRestorePending = false;
    }
    return false;
}

// Puts back the four parameters that ApplyPolicyJointMask sets to zero and leaves the others
// alone. The index must lie within m_SavedGains.
void MujocoSceneInstance::RestoreSavedGains(int32_t actuator)
{
    double* gain = m_Model->actuator_gainprm + mjNGAIN * actuator;
    double* bias = m_Model->actuator_biasprm + mjNBIAS * actuator;
    const SavedGains& saved = m_SavedGains[size_t(actuator)];
    gain[0] = saved.Gain0;
    bias[0] = saved.Bias0;
    bias[1] = saved.Bias1;
    bias[2] = saved.Bias2;
}

void MujocoSceneInstance::ApplyPolicyJointMask()
{
    if (!HasSimulation())
        return;
    mjModel* m = m_Model;
    // The capture must come before the first masking, or zeros would be saved as the original
    // gains.
    if (!m_SavedGainsValid) {
        m_SavedGains.resize(size_t(m->nu));
        for (int i = 0; i < m->nu; i++) {
            const double* gain = m->actuator_gainprm + mjNGAIN * i;
            const double* bias = m->actuator_biasprm + mjNBIAS * i;
            m_SavedGains[size_t(i)] = {gain[0], bias[0], bias[1], bias[2]};
        }
        m_SavedGainsValid = true;
    }
    const bool overlay = IKOverlayEnabled && PrimaryRuns(m_Model);
    if (overlay && OwnershipDirty)
        RebuildOwnership();
    for (int i = 0; i < m->nu; i++) {
        double* gain = m->actuator_gainprm + mjNGAIN * i;
        double* bias = m->actuator_biasprm + mjNBIAS * i;
        const bool kept = !Entry(FollowsJointStates, i, true) || (overlay && Entry(IKOverlayActuators, i, false));
        // An actuator masked earlier may since have gone to a script or the overlay, so its gains
        // are restored on each pass.
        if (kept) {
            if (size_t(i) < m_SavedGains.size())
                RestoreSavedGains(i);
            continue;
        }
        const int j = ActuatorJoint(m, i);
        if (j < 0) {
            m_Data->ctrl[i] = 0.0;
        } else if (IsPolicyJoint(j, m_Model)) {
            // The policy drives this joint with its own torques: the actuator exerts nothing.
            gain[0] = 0.0;
            // A control of 0 would not silence a position servo: with gain 50 and bias[1] -50, a
            // length of 0.2 still gives 50 * 0 - 50 * 0.2 = -10.
            bias[0] = bias[1] = bias[2] = 0.0;
            m_Data->ctrl[i] = 0.0;
            // Tells RunPolicyControl that there are gains to restore once the policy stops.
            m_GainsRestorePending = true;
        }
    }
}

void MujocoSceneInstance::HoldNonPolicyJoints()
{
    if (!HasSimulation())
        return;
    const mjModel* m = m_Model;
    mjData* data = m_Data;
    const bool overlay = IKOverlayEnabled && PrimaryRuns(m_Model);
    for (int i = 0; i < m->nu; i++) {
        // An actuator that does not act on a joint has no joint pose to hold and gets 0.
        if (m->actuator_trntype[i] != mjTRN_JOINT) {
            data->ctrl[i] = 0.0;
            continue;
        }
        const int j = ActuatorJoint(m, i);
        // Joints driven by a policy and actuators that have left the targets are not held here.
        if (j < 0 || IsPolicyJoint(j, m_Model) || !Entry(FollowsJointStates, i, true) || (overlay && Entry(IKOverlayActuators, i, false)))
            continue;
        const int a = m->jnt_qposadr[j];
        const int d = m->jnt_dofadr[j];
        if (!ValidAddress(a, m->nq) || !ValidAddress(d, m->nv))
            continue;
        // The neutral pose is the model's reference position, or the current position if that is
        // not finite.
        const double neutral = ClampToJointRange(m, j, std::isfinite(m->qpos0[a]) ? m->qpos0[a] : data->qpos[a]);
        // MuJoCo keeps qfrc_applied from step to step, so a force left on this joint would go on
        // acting against the hold.
        data->qfrc_applied[d] = 0.0;
        data->ctrl[i] = ClampToControlRange(i, Classify(m, i) == ActuatorKind::PositionLike ? neutral : 0.0);
        if (!std::exchange(GetReports().HoldingNonPolicyJoints, true))
            TV_CORE_WARN("MujocoSceneInstance: excluding non-policy joints from policy control and holding manual neutral "
                         "targets (e.g. '{}').", ObjectName(m, mjOBJ_JOINT, j, "?"));
    }
}

// Actuator records of the scene asset reach the same tables: an actuator that leaves the targets is manual.
void MujocoActuator::SetIK(bool useIK, Ref<MujocoSceneInstance> instance) const
{
    if (!instance || !instance->HasSimulation() || Id < 0 || Id >= instance->GetModel()->nu)
        return;
    if (instance->FollowsJointStates.size() < size_t(instance->GetModel()->nu))
        instance->FollowsJointStates.resize(size_t(instance->GetModel()->nu), 1);
    // Here true means following the joint-state targets, the reverse of SetIKChainEnabled, where
    // enabling clears the entry.
    instance->FollowsJointStates[size_t(Id)] = useIK ? 1 : 0;
    // The manual mark keeps RebuildOwnership from handing a script's actuator to the IK overlay.
    if (size_t(Id) < instance->ManualControl.size())
        instance->ManualControl[size_t(Id)] = useIK ? 0 : 1;
    instance->OwnershipDirty = true;
}

bool MujocoActuator::UsesIK(Ref<MujocoSceneInstance> instance) const
{
    if (!instance || !instance->HasSimulation() || Id < 0 || Id >= instance->GetModel()->nu)
        return false;
    return Entry(instance->FollowsJointStates, Id, true);
}

} // namespace Tovin
