/*
 * Takes a motion-graph node from creation to a loaded policy and back. Init binds it to a model
 * and data and makes it primary, EnsurePolicyLoaded reads the policy files and creates the
 * session, and OnPolicyLoaded then marks the node ready. Process retries the load while the node
 * is not ready and publishes joint state and clamped velocity commands, whereas the control itself
 * runs in Step. The pose initializers give the bound data a usable start pose before control
 * begins.
 */
#include "Tovin/Robotics/PolicyInferenceNode.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>

#include <mujoco/mujoco.h>

#include "Tovin/Core/Log.h"
#include "Tovin/MotionGraph/Factory.h"
#include "Tovin/MotionGraph/Nodes/NodeBase.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"
#include "Tovin/Robotics/OnnxStatus.h"

namespace Tovin::MotionGraph {

bool HasJsonExtension(const std::filesystem::path& path)
{
    // std::filesystem gives a name that is just ".json" an empty extension, so such a file returns
    // false, while "walk.JSON" returns true.
    std::string extension = path.filename().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".json";
}

PolicyInferenceNode::PolicyInferenceNode(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv)))
{
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

PolicyInferenceNode::~PolicyInferenceNode()
{
    if (GetOverlay() == this)
        SetOverlay(nullptr);
    // The overlay works on the primary's model and data, so it must not outlive the primary.
    // Deleting it re-enters this destructor for the overlay, which clears its own slot above and
    // skips this branch.
    if (GetPrimary() == this) {
        if (PolicyInferenceNode* overlay = GetOverlayNode())
            delete overlay;
        SetOverlay(nullptr);
        SetPrimary(nullptr);
    }
    // The session was created in the environment, so it is released first.
    ReleaseSession();
    ReleaseEnv();
}

void PolicyInferenceNode::ReleaseSession()
{
    // The exchange nulls the member, which makes a second call do nothing.
    if (m_Session)
        Robotics::Onnx().ReleaseSession(std::exchange(m_Session, nullptr));
}

void PolicyInferenceNode::ReleaseEnv()
{
    if (m_Env)
        Robotics::Onnx().ReleaseEnv(std::exchange(m_Env, nullptr));
}

void PolicyInferenceNode::Init(const mjModel_* model, const mjData_* data)
{
    // The MuJoCo step hands this data back to the node to write its torques.
    m_Model = model;
    m_Data = const_cast<mjData_*>(data);
    // Without a model or data the node gives up the primary slot, but only if it holds it itself.
    if (!m_Model || !m_Data) {
        SetReady(false);
        if (GetPrimary() == this)
            SetPrimary(nullptr);
        return;
    }
    SetPrimary(this);
    // The pending values are copied, not consumed, so a later Init applies them again.
    for (const auto& [name, value] : s_PendingFloatCommands)
        m_FloatCommands[ResolveAlias(name)] = value;
    for (const auto& [name, value] : s_PendingBoolCommands)
        m_BoolCommands[ResolveAlias(name)] = value;
    SetReady(false);
    if (!EnsurePolicyLoaded())
        return;
    OnPolicyLoaded();
    TV_CORE_INFO("PolicyInferenceNode: ready. policy='{}' joints={}", m_PolicyId, m_ActuatedJoints.size());
}

float PolicyInferenceNode::Process(float)
{
    if (!m_Model || !m_Data || (m_RequestedPolicyId.empty() && s_RequestedPolicyId.empty() && !IsReady()))
        return 0.0f;
    MujocoJointStates::CopyFromData(out_JointStates, m_Model, m_Data);
    // When the session still matches the request, as after RunInference clears ready on a short
    // output, EnsurePolicyLoaded returns at once and only OnPolicyLoaded runs again.
    if (!IsReady()) {
        TV_CORE_WARN("PolicyInferenceNode::Process() re-loading policy. requested='{}' active='{}' isOverlay={}",
                     m_RequestedPolicyId, m_PolicyId, m_IsOverlay);
        if (EnsurePolicyLoaded())
            OnPolicyLoaded();
    }
    // A NaN passes the clamp unchanged.
    auto limit = [](float value, float bound) { return value > bound ? bound : value < -bound ? -bound : value; };
    const float vx = limit(GetFloat("SetVx", 0.0f), 2.0f);
    const float vy = limit(GetFloat("SetVy", 0.0f), 2.0f);
    const float yawRate = limit(GetFloat("SetYawRate", 0.0f), 1.0f);
    // Written back under the same names, so the stored commands are the clamped ones: a SetVx of
    // 3.5 is stored as 2.0, and -3.5 as -2.0.
    m_FloatCommands["SetVx"] = vx;
    m_FloatCommands["SetVy"] = vy;
    m_FloatCommands["SetYawRate"] = yawRate;
    return 0.0f;
}

bool PolicyInferenceNode::EnsurePolicyLoaded()
{
    // The node's own request wins over the one shared by the class.
    const std::string id = !m_RequestedPolicyId.empty() ? m_RequestedPolicyId : s_RequestedPolicyId;
    if (id.empty()) {
        m_RequestedPolicyId.clear();
        m_PolicyId.clear();
        m_ModelPath.clear();
        ReleaseSession();
        SetModel(nullptr);
        SetReady(false);
        SetControlsJoints(false);
        return false;
    }
    if (id == m_PolicyId && m_Session)
        return true;
    m_RequestedPolicyId = id;
    if (!LoadDescriptor(id))
        return false;
    // From here on m_PolicyId names the new policy: a failure must not leave the old session under it, or
    // the next attempt would take that session for the new policy.
    auto fail = [this] {
        ReleaseSession();
        m_PolicyId.clear();
        return false;
    };
    std::error_code error;
    // The configuration is optional: with the error_code overload a path that cannot be examined
    // counts as absent instead of throwing. One that exists but does not load fails the policy.
    if (!m_ModelConfigPath.empty() && std::filesystem::exists(m_ModelConfigPath, error) &&
        !LoadModelConfig(m_ModelConfigPath))
        return fail();
    // The joint list must be complete before LoadOnnxModel, which checks the model's input width
    // against the width the terms give for these joints.
    if (m_ActuatedJoints.empty()) {
        TV_CORE_ERROR("PolicyInferenceNode: no joints configured for policy '{}'. Provide 'joints.actuated' or a valid "
                      "model_config.", m_RequestedPolicyId);
        return fail();
    }
    BuildJointDefaults();
    return LoadOnnxModel() || fail();
}

void PolicyInferenceNode::Step(const mjModel_* model, mjData_* data)
{
    if (m_IsOverlay && !IsReady()) {
        if (!EnsurePolicyLoaded())
            return;
        OnPolicyLoaded();
        TV_CORE_INFO("PolicyInferenceNode: overlay ready. policy='{}' joints={}", m_PolicyId, m_ActuatedJoints.size());
    }
    if (model == m_Model)
        Step(data);
}

void PolicyInferenceNode::InitBasePose()
{
    const mjModel* m = m_Model;
    mjData* d = m_Data;
    // A free joint has seven position values (xyz, then a wxyz quaternion) and six velocities, so
    // +6 and +5 are its last entries. With nq = 7, address 0 passes and address 1 does not.
    if (!m || !d || m_BaseQposAdr < 0 || m_BaseDofAdr < 0 || m_BaseQposAdr + 6 >= m->nq || m_BaseDofAdr + 5 >= m->nv)
        return;
    const double* reference = m->nkey > 0 ? m->key_qpos : m->qpos0;
    if (!reference)
        return;
    const double* r = reference + m_BaseQposAdr;
    double* q = d->qpos + m_BaseQposAdr;
    const float z = float(q[2]);
    const float qw = float(q[3]), qx = float(q[4]), qy = float(q[5]), qz = float(q[6]);
    const float referenceZ = float(r[2]);
    const float norm = qw * qw + qx * qx + qy * qy + qz * qz;
    const bool finite = std::isfinite(z) && std::isfinite(qw) && std::isfinite(qx) && std::isfinite(qy) && std::isfinite(qz);
    // A plausible pose is kept. The squared quaternion length must lie within 0.8 to 1.2 and the
    // height must reach half the reference, at least 0.1: for a reference of 0.8, z = 0.5 stays
    // and z = 0.3 is reset.
    if (finite && std::isfinite(norm) && std::abs(norm - 1.0f) <= 0.2f && z >= std::max(0.5f * std::abs(referenceZ), 0.1f))
        return;
    double orientation[4] = {r[3], r[4], r[5], r[6]};
    const double referenceNorm = r[3] * r[3] + r[4] * r[4] + r[5] * r[5] + r[6] * r[6];
    if (!std::isfinite(referenceNorm) || referenceNorm < 1e-6) {
        orientation[0] = 1.0;
        orientation[1] = orientation[2] = orientation[3] = 0.0;
    }
    // A reference height under 0.25, or NaN, is replaced: 0.1 gives 0.76, while 0.8 is used as it
    // is.
    const float appliedZ = referenceZ >= 0.25f ? referenceZ : 0.76f;
    q[0] = r[0];
    q[1] = r[1];
    q[2] = appliedZ;
    std::copy_n(orientation, 4, q + 3);
    std::fill_n(d->qvel + m_BaseDofAdr, 6, 0.0);
    TV_CORE_INFO("PolicyInferenceNode: initialized base pose from defaults (z={} default_z={} applied_z={}).", z,
                 referenceZ, appliedZ);
}

void PolicyInferenceNode::InitDefaultJointPose()
{
    if (!m_Model || !m_Data)
        return;
    InitBasePose();
    const mjModel* m = m_Model;
    mjData* d = m_Data;
    const size_t n = m_ActuatedJoints.size();
    // With no joints the threshold below would be 0 and count as met.
    if (n == 0)
        return;
    auto inside = [](int32_t address, int count) { return address >= 0 && address < count; };
    size_t nearZero = 0;
    for (size_t i = 0; i < n; i++) {
        const int32_t a = i < m_QposAdr.size() ? m_QposAdr[i] : -1;
        if (inside(a, m->nq) && std::abs(float(d->qpos[a])) < 1e-4f)
            nearZero++;
    }
    // The default pose is applied only when the scene looks unposed, with at least 90% of the
    // joints near zero: 27 of 29, since 26.1 rounds up. Joints missing from the model do not count
    // as near zero.
    if (nearZero < size_t(std::ceil(0.9 * double(n))))
        return;
    for (size_t i = 0; i < n; i++) {
        const int32_t a = i < m_QposAdr.size() ? m_QposAdr[i] : -1;
        const int32_t dof = i < m_DofAdr.size() ? m_DofAdr[i] : -1;
        if (inside(a, m->nq) && i < m_DefaultPositions.size())
            d->qpos[a] = m_DefaultPositions[i];
        if (inside(dof, m->nv))
            d->qvel[dof] = 0.0;
    }
    // Recomputes what MuJoCo derives from the positions and velocities just written.
    mj_forward(m, d);
    TV_CORE_INFO("PolicyInferenceNode: initialized joints to default pose (scene joint qpos were ~0).");
}

} // namespace Tovin::MotionGraph

namespace Tovin::MotionGraph {

namespace {
NodeProcessor* MakePolicyInferenceNode(UUID id, uint32_t nq, uint32_t nv) { return new PolicyInferenceNode(id, nq, nv); }
}

void PolicyInferenceNode::Install() { Factory::SetPolicyInferenceNodeCreator(MakePolicyInferenceNode); }

} // namespace Tovin::MotionGraph
