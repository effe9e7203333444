/*
 * Blends, fills and resets the flat Values array of a JointStates, which holds NQ positions
 * followed by the velocities. Positions and Velocities work out how many entries a state really
 * holds. Each copy or blend takes the smallest count among its sides, so output entries beyond
 * that keep their old values.
 */
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

#include <algorithm>

#include <mujoco/mujoco.h>

#include "Tovin/Scene/JointStates.h"

namespace Tovin::MujocoJointStates {

namespace {

size_t Positions(const MotionGraph::JointStates& states) { return std::min<size_t>(states.NQ, states.Values.size()); }
size_t Velocities(const MotionGraph::JointStates& states)
{
    // The size test keeps the subtraction from wrapping when no values follow the positions. With
    // NQ 7, NV 6 and 10 values, 3 velocities are usable.
    return states.Values.size() > states.NQ ? std::min<size_t>(size_t(std::max(states.NV, 0)), states.Values.size() - states.NQ)
                                             : 0;
}

} // namespace

void Lerp(const MotionGraph::JointStates& a, const MotionGraph::JointStates& b, float t, MotionGraph::JointStates& out)
{
    auto blend = [t](double x, double y) { return double(float(x) * (1.0f - t) + float(y) * t); };
    const size_t positions = std::min({Positions(a), Positions(b), Positions(out)});
    for (size_t i = 0; i < positions; i++)
        out.Values[i] = blend(a.Values[i], b.Values[i]);
    // Velocities start at each state's own NQ, so entry i pairs up even when the NQ counts differ.
    const size_t velocities = std::min({Velocities(a), Velocities(b), Velocities(out)});
    for (size_t i = 0; i < velocities; i++)
        out.Values[out.NQ + i] = blend(a.Values[a.NQ + i], b.Values[b.NQ + i]);
}

void CopyFromData(MotionGraph::JointStates& out, const mjModel_* model, const mjData_* data)
{
    std::copy_n(data->qpos, std::min(size_t(model->nq), Positions(out)), out.Values.begin());
    std::copy_n(data->qvel, std::min(size_t(model->nv), Velocities(out)), out.Values.begin() + out.NQ);
}

void SetRestPose(MotionGraph::JointStates& out, const mjModel_* model)
{
    const size_t positions = std::min(size_t(model->nq), Positions(out));
    // key_qpos stores the keyframes one after another, so its start is keyframe 0.
    const double* qpos = model->nkey > 0 && model->key_qpos ? model->key_qpos : model->qpos0;
    std::copy_n(qpos, positions, out.Values.begin());
    const size_t velocities = std::min(size_t(model->nv), Velocities(out));
    if (model->nkey > 0 && model->key_qvel)
        std::copy_n(model->key_qvel, velocities, out.Values.begin() + out.NQ);
    else
        std::fill_n(out.Values.begin() + out.NQ, velocities, 0.0);
}

} // namespace Tovin::MujocoJointStates
