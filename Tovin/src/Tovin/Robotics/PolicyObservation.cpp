/*
 * Turns the MuJoCo state into the flat row of floats that a policy takes as input.
 * BuildObservation reads the base state, rotates the linear velocity and the gravity direction
 * into the base frame, gathers joint positions and velocities, and appends the configured terms in
 * order. ObservationWidth counts the length of that row without needing a model or data, so the
 * two switches must be changed together.
 */
#include <mujoco/mujoco.h>

#include "Tovin/Robotics/PolicyBase.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"

namespace Tovin::MotionGraph {

namespace {

// Rᵀ v for the rotation matrix R of the row-major 3x3.
std::array<float, 3> RotateIntoBase(const std::array<float, 9>& r, const std::array<float, 3>& v)
{
    // The indices step by 3, which reads columns and so applies the transpose. For a base turned
    // 90 degrees about z, r is {0, -1, 0, 1, 0, 0, 0, 0, 1}, and the world vector (0, 1, 0)
    // becomes (1, 0, 0): straight ahead for the base.
    return {r[0] * v[0] + r[3] * v[1] + r[6] * v[2], r[1] * v[0] + r[4] * v[1] + r[7] * v[2],
            r[2] * v[0] + r[5] * v[1] + r[8] * v[2]};
}

} // namespace

// The addresses must be those of a free joint: seven qpos entries (position, then quaternion) and
// six qvel entries (linear, then angular). Without a model, data or a found base the default
// BaseState comes back.
BaseState ReadBaseState(const mjModel_* model, const mjData_* data, bool found, int32_t qposAdr, int32_t dofAdr)
{
    BaseState base;
    if (!model || !data || !found)
        return base;
    const double* q = data->qpos + qposAdr;
    const double* v = data->qvel + dofAdr;
    base.Found = true;
    base.Position = {float(q[0]), float(q[1]), float(q[2])};
    // MuJoCo stores quaternions with w first, and the unpacking below relies on that order.
    base.Orientation = {float(q[3]), float(q[4]), float(q[5]), float(q[6])};
    base.LinearVelocity = {float(v[0]), float(v[1]), float(v[2])};
    // MuJoCo gives a free joint's linear velocity in world axes but its angular velocity in the
    // body's own axes, so only the linear part is rotated later.
    base.AngularVelocity = {float(v[3]), float(v[4]), float(v[5])};
    // The standard formula, without normalising q; R maps base-frame vectors to world vectors.
    const auto [w, x, y, z] = base.Orientation;
    base.Rotation = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
                     2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
                     2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
    return base;
}

int32_t PolicyInferenceNode::ObservationWidth() const
{
    // With 12 joints, projected gravity, joint positions, joint velocities and a command of 3
    // names give 3 + 12 + 12 + 3 = 30.
    const int32_t n = int32_t(m_ActuatedJoints.size());
    int32_t width = 0;
    for (const ObservationTerm& term : m_ObservationTerms) {
        switch (term.Type) {
        case ObservationTermType::BaseLinVelBase:
        case ObservationTermType::BaseAngVelBase:
        case ObservationTermType::ProjectedGravity: width += 3; break;
        case ObservationTermType::JointPosRel:
        case ObservationTermType::JointVel:
        case ObservationTermType::LastAction: width += n; break;
        case ObservationTermType::Command: width += int32_t(term.Names.size()); break;
        case ObservationTermType::BasePosZ:
        case ObservationTermType::Const: width += 1; break;
        }
    }
    return width;
}

std::vector<float> PolicyInferenceNode::BuildObservation() const
{
    std::vector<float> obs;
    obs.reserve(128);
    BuildObservation(obs);
    return obs;
}

void PolicyInferenceNode::BuildObservation(std::vector<float>& obs) const
{
    // The row stays empty when there are no terms, no model, no data or no joints, even where
    // ObservationWidth is above 0. Clearing keeps the capacity for the next build.
    obs.clear();
    const size_t n = m_ActuatedJoints.size();
    if (m_ObservationTerms.empty() || !m_Model || !m_Data || n == 0)
        return;
    const BaseState base = ReadBaseState(m_Model, m_Data, m_BaseFound, m_BaseQposAdr, m_BaseDofAdr);
    const std::array<float, 3> linear = RotateIntoBase(base.Rotation, base.LinearVelocity);
    const std::array<float, 3> gravity = RotateIntoBase(base.Rotation, {0.0f, 0.0f, -1.0f});

    // Scratch buffers kept on the node so that repeated builds reuse their memory. They are
    // written although the method is const, so two builds on one node must not overlap.
    std::vector<float>& relative = m_RelativePositions;
    std::vector<float>& velocity = m_Velocities;
    relative.assign(n, 0.0f);
    velocity.assign(n, 0.0f);
    for (size_t i = 0; i < n; i++) {
        // An address of -1 marks a joint without state: its position and velocity read as 0. With
        // a default of 0.4, a joint at 0.5 gives 0.1, while one without an address gives -0.4.
        const int32_t a = i < m_QposAdr.size() ? m_QposAdr[i] : -1;
        const int32_t d = i < m_DofAdr.size() ? m_DofAdr[i] : -1;
        const float position = a >= 0 ? float(m_Data->qpos[a]) : 0.0f;
        relative[i] = position - (i < m_DefaultPositions.size() ? m_DefaultPositions[i] : 0.0f);
        velocity[i] = d >= 0 ? float(m_Data->qvel[d]) : 0.0f;
    }
    // Runs after the loop so that it overrides the measured values: a frozen joint appears to rest
    // exactly at its default position. Indices out of range are skipped.
    for (const int32_t k : m_FrozenIndices)
        if (k >= 0 && size_t(k) < n)
            relative[size_t(k)] = velocity[size_t(k)] = 0.0f;

    for (const ObservationTerm& term : m_ObservationTerms) {
        switch (term.Type) {
        case ObservationTermType::BaseLinVelBase: obs.insert(obs.end(), linear.begin(), linear.end()); break;
        case ObservationTermType::BaseAngVelBase:
            obs.insert(obs.end(), base.AngularVelocity.begin(), base.AngularVelocity.end());
            break;
        case ObservationTermType::ProjectedGravity: obs.insert(obs.end(), gravity.begin(), gravity.end()); break;
        case ObservationTermType::JointPosRel: obs.insert(obs.end(), relative.begin(), relative.end()); break;
        case ObservationTermType::JointVel: obs.insert(obs.end(), velocity.begin(), velocity.end()); break;
        // Appends m_LastAction at its own length, so the row matches ObservationWidth only while
        // that holds one entry per actuated joint.
        case ObservationTermType::LastAction: obs.insert(obs.end(), m_LastAction.begin(), m_LastAction.end()); break;
        case ObservationTermType::Command:
            for (const std::string& name : term.Names)
                obs.push_back(GetFloat(name, 0.0f));
            break;
        case ObservationTermType::BasePosZ: obs.push_back(base.Position[2]); break;
        case ObservationTermType::Const: obs.push_back(term.Value); break;
        }
    }
}

} // namespace Tovin::MotionGraph
