/*
 * Writes controls and reset states straight into a MuJoCo scene's data arrays. Reset chooses the
 * agents, checks that the input arrays cover each one, and has ResetAgent convert the base state
 * and write positions, velocities and controls. Activations, the forward pass and the entities are
 * then updated once for the whole batch. An agent or joint that fails a check is passed over and
 * the others still go ahead.
 */
#include "Tovin/Robotics/RobotEnv.h"

#include <algorithm>
#include <cmath>

#include <mujoco/mujoco.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/MujocoControlDetail.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Robotics/RobotAgent.h"

namespace Tovin::Robotics {

namespace {

// Quaternions of a reset are x, y, z, w in 32-bit floats, computed term by term so that the result does
// not depend on how a library orders its arithmetic.
struct Quat {
    // The default is the identity, which Normalised relies on when it returns an empty
    // initialiser. MuJoCo stores w first, so ResetAgent reorders the fields as it writes them.
    float X = 0.0f, Y = 0.0f, Z = 0.0f, W = 1.0f;
};

Quat FromGlm(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

// The Hamilton product a * b.
Quat Multiply(const Quat& a, const Quat& b)
{
    return {a.W * b.X + a.X * b.W + a.Y * b.Z - a.Z * b.Y, a.W * b.Y - a.X * b.Z + a.Y * b.W + a.Z * b.X,
            a.W * b.Z + a.X * b.Y - a.Y * b.X + a.Z * b.W, a.W * b.W - a.X * b.X - a.Y * b.Y - a.Z * b.Z};
}

// This equals the inverse only at unit length, so the given rotation must be normalised before it
// becomes part of the base.
Quat Conjugate(const Quat& q) { return {-q.X, -q.Y, -q.Z, q.W}; }

// v + 2w (u x v) + 2 u x (u x v), u the vector part of the unit quaternion q.
glm::vec3 Rotate(const Quat& q, const glm::vec3& v)
{
    const glm::vec3 u(q.X, q.Y, q.Z);
    const glm::vec3 uv = glm::cross(u, v);
    const glm::vec3 uuv = glm::cross(u, uv);
    return v + 2.0f * q.W * uv + 2.0f * uuv;
}

// Unit length with w >= 0; a length of 0 or less (or not a number) is the identity.
Quat Normalised(const Quat& q)
{
    const float length = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W);
    if (!(length > 0.0f))
        return {};
    Quat n{q.X / length, q.Y / length, q.Z / length, q.W / length};
    // q and -q are the same rotation; this picks one of the two, so z = 0.707, w = -0.707 becomes
    // z = -0.707, w = 0.707.
    if (n.W < 0.0f)
        n = {-n.X, -n.Y, -n.Z, -n.W};
    return n;
}

// +90 degrees about MuJoCo's Z.
Quat BaseTurn() { return {0.0f, 0.0f, sinf(0.7853982f), cosf(0.7853982f)}; }

// The per-agent arrays' common length.
size_t AgentEntries(const RobotEnv::ResetInputs& in)
{
    // The shortest array decides: with five arrays of 4 entries and one of 3, agent 3 is refused.
    return std::min({in.Positions.size(), in.Rotations.size(), in.LinearVelocities.size(),
                     in.AngularVelocities.size(), in.JointCounts.size(), in.JointOffsets.size()});
}

// Agent c's entries read only what the arrays hold; otherwise the refusal is logged.
bool AgentFits(const RobotEnv::ResetInputs& in, int32_t c)
{
    const size_t entries = AgentEntries(in);
    if (size_t(c) >= entries) {
        TV_ERROR("RobotEnv::Reset: the per-agent arrays hold {} agents, count is {}", entries, in.Count);
        return false;
    }
    // Widened to 64 bits so that adding a large offset and count below cannot overflow.
    const int64_t count = in.JointCounts[size_t(c)];
    // Without joints the offset is never used, so it is not checked and the base alone is reset.
    if (count <= 0)
        return true;
    const int64_t first = in.JointOffsets[size_t(c)];
    // Index of the last value read: offset 24 with 12 joints reaches 35, so both joint arrays must
    // hold at least 36.
    const int64_t last = first + count - 1;
    const size_t held = std::min(in.JointPositions.size(), in.JointVelocities.size());
    if (first < 0 || last >= int64_t(held)) {
        TV_ERROR("RobotEnv::Reset: agent {} needs values {}..{} but the joint arrays hold {}", c, first, last, held);
        return false;
    }
    return true;
}

} // namespace

void RobotEnv::ApplyControls(MujocoSceneInstance* instance, const int32_t* ids, int32_t idCount, const float* values,
                             int32_t valueCount)
{
    if (!instance || idCount <= 0 || valueCount <= 0 || !ids || !values) {
        TV_ERROR("RobotEnv::ApplyControls: Invalid parameters provided.");
        return;
    }
    const mjModel* m = instance->GetModel();
    mjData* d = instance->GetData();
    if (!m || !d) {
        TV_ERROR("RobotEnv::ApplyControls: MuJoCo data or model is null.");
        return;
    }
    // Surplus entries are ignored: 3 ids with 5 values write three pairs. When an id occurs twice,
    // the later value stays.
    const int32_t n = std::min(idCount, valueCount);
    const uint32_t nu = uint32_t(m->nu);
    double* ctrl = d->ctrl;
    for (int32_t i = 0; i < n; i++) {
        const int32_t id = ids[i];
        if (uint32_t(id) < nu) // also refuses a negative id
            ctrl[id] = MujocoControl::ClampToControlRange(m, id, double(values[i]));
    }
}

void RobotEnv::Reset(const RobotAgentRegistry* registry, MujocoSceneInstance* instance, Scene* scene,
                     const ResetInputs& inputs)
{
    if (!instance)
        return;
    // Without a registry there are 0 slots, so no agent is reset, yet the three closing steps
    // still run.
    const int32_t slots = registry ? registry->GetSlotCount() : 0;
    const auto resetOne = [&](int32_t c) {
        if (!AgentFits(inputs, c))
            return;
        const size_t i = size_t(c);
        const int32_t offset = inputs.JointOffsets[i];
        const int32_t count = inputs.JointCounts[i];
        // The joint pointers are offset only for a positive count, because AgentFits has not
        // checked the offset otherwise.
        ResetAgent(registry, instance, inputs.Positions[i], inputs.Rotations[i], inputs.LinearVelocities[i],
                   inputs.AngularVelocities[i], count > 0 ? inputs.JointPositions.data() + offset : nullptr,
                   count > 0 ? inputs.JointVelocities.data() + offset : nullptr, count, c);
    };
    if (!inputs.AgentIndices.empty()) {
        // Entries are agent indices, not positions in a compact list: an index of 2 reads
        // Positions[2] even when it is the only one. Indices outside the slots or Count are
        // skipped silently.
        for (const int32_t c : inputs.AgentIndices)
            if (c >= 0 && c < slots && c < inputs.Count)
                resetOne(c);
    } else {
        const int32_t end = std::min(inputs.Count, slots);
        for (int32_t c = 0; c < end; c++)
            resetOne(c);
    }
    // The order matters: activations follow the controls just written, the forward pass works from
    // the new state, and the entities take the poses that result.
    instance->SyncActivationsFromControls();
    instance->Forward();
    instance->SyncToEntities(scene);
}

void RobotEnv::ResetAgent(const RobotAgentRegistry* registry, MujocoSceneInstance* instance, const glm::vec3& position,
                          const glm::quat& rotation, const glm::vec3& linearVelocity,
                          const glm::vec3& angularVelocity, const float* jointPositions,
                          const float* jointVelocities, int32_t jointCount, int32_t agentIndex)
{
    const mjModel* m = instance ? instance->GetModel() : nullptr;
    mjData* d = instance ? instance->GetData() : nullptr;
    if (!m || !d) {
        TV_ERROR("RobotEnv::ResetAgent: MuJoCo data or model is null.");
        return;
    }
    const RobotAgent* agent = registry ? registry->GetAgent(agentIndex) : nullptr;
    if (!agent) {
        TV_ERROR("RobotEnv::ResetAgent: Invalid agent index {}", agentIndex);
        return;
    }

    const Quat q = Normalised(FromGlm(rotation));
    const Quat r = FromGlm(instance->EngineToMjRotation);
    // The root offset is in engine space, so it is subtracted before the turn. Velocities are
    // directions and are only turned.
    const glm::vec3 p = Rotate(r, position - instance->RootOffset);
    // Read from right to left: the given rotation, then engine to MuJoCo, then the extra quarter
    // turn.
    const Quat base = Multiply(Multiply(BaseTurn(), r), q);
    const glm::vec3 v = Rotate(r, linearVelocity);
    // MuJoCo keeps a free joint's linear velocity in world axes but its angular velocity in the
    // body's own axes, hence the further turn by the inverse of the base.
    const glm::vec3 b = Rotate(Conjugate(base), Rotate(r, angularVelocity));

    // All checks on the free joint come before the first write, so a refused agent keeps its whole
    // previous state.
    const int32_t j = agent->m_FreeJointId;
    if (j < 0 || j >= m->njnt) {
        TV_ERROR("RobotEnv::ResetAgent: Invalid free joint ID {} (njnt={})", j, m->njnt);
        return;
    }
    // A free joint owns seven consecutive qpos values and six qvel values, so the last ones used
    // are a + 6 and dof + 5. With nq = 7 only address 0 passes.
    const int32_t a = m->jnt_qposadr[j];
    const int32_t dof = m->jnt_dofadr[j];
    if (a < 0 || a + 6 >= m->nq) {
        TV_ERROR("RobotEnv::ResetAgent: Invalid free joint qpos address {} (nq={})", a, m->nq);
        return;
    }
    if (dof < 0 || dof + 5 >= m->nv) {
        TV_ERROR("RobotEnv::ResetAgent: Invalid free joint dof address {} (nv={})", dof, m->nv);
        return;
    }
    double* qpos = d->qpos + a;
    qpos[0] = double(p.x);
    qpos[1] = double(p.y);
    qpos[2] = double(p.z);
    qpos[3] = double(base.W);
    qpos[4] = double(base.X);
    qpos[5] = double(base.Y);
    qpos[6] = double(base.Z);
    double* qvel = d->qvel + dof;
    qvel[0] = double(v.x);
    qvel[1] = double(v.y);
    qvel[2] = double(v.z);
    qvel[3] = double(b.x);
    qvel[4] = double(b.y);
    qvel[5] = double(b.z);

    // The three per-joint lists may differ in length: the loop stops at the shortest of them.
    const size_t joints = std::min({agent->m_QposAddresses.size(), agent->m_DofAddresses.size(),
                                    size_t(std::max(jointCount, 0))});
    for (size_t i = 0; i < joints; i++) {
        const int32_t qa = agent->m_QposAddresses[i];
        const int32_t da = agent->m_DofAddresses[i];
        // Both addresses are checked before either value is written, so a joint never gets a new
        // position with an old velocity. A bad address skips only this joint.
        if (qa < 0 || qa >= m->nq) {
            TV_ERROR("RobotEnv::ResetAgent: Invalid qpos address {} for joint {} (nq={})", qa, i, m->nq);
            continue;
        }
        if (da < 0 || da >= m->nv) {
            TV_ERROR("RobotEnv::ResetAgent: Invalid qvel address {} for joint {} (nv={})", da, i, m->nv);
            continue;
        }
        d->qpos[qa] = double(jointPositions[i]);
        d->qvel[da] = double(jointVelocities[i]);
        // The actuator list may be shorter than the joints, and its entries may name no actuator.
        // Otherwise the control takes the joint's new position, replacing the target from before
        // the reset.
        if (i < agent->m_ActuatorIds.size()) {
            const int32_t actuator = agent->m_ActuatorIds[i];
            if (actuator >= 0 && actuator < m->nu)
                d->ctrl[actuator] = double(jointPositions[i]);
        }
    }
}

} // namespace Tovin::Robotics
