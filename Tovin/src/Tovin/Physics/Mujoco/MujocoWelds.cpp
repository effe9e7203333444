/*
 * Puts a body at a given pose at once and, if asked, remembers the pose in Welds by body index.
 * Removing the entry leaves the body where it is.
 */
#include <cmath>

#include <mujoco/mujoco.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"

namespace Tovin {

namespace {

bool s_BadWeldReported = false;

} // namespace

void MujocoSceneInstance::WeldBody(int32_t body, const glm::vec3& position, const glm::quat& rotation, bool remember)
{
    // The world body has no pose of its own.
    if (!HasSimulation() || body <= 0 || body >= m_Model->nbody)
        return;
    // A script's NaN would reach the solver, and a rotation without length would collapse the body's frame.
    const float length = glm::length(rotation);
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                        std::isfinite(length);
    if (!finite || length <= 0.0f) {
        if (!s_BadWeldReported) {
            s_BadWeldReported = true;
            TV_CORE_WARN_TAG("Mujoco", "MujocoSceneInstance: ignored weld of body {} to a non-finite or degenerate pose",
                             body);
        }
        return;
    }
    const glm::quat unit = rotation / length;
    if (remember)
        Welds[body] = {position, unit};

    const double pose[7] = {position.x, position.y, position.z, unit.w, unit.x, unit.y, unit.z};
    const int joint = m_Model->body_jntadr[body];
    // A body without joints has no valid joint address, so the count is tested before jnt_type is
    // read.
    if (m_Model->body_jntnum[body] > 0 && m_Model->jnt_type[joint] == mjJNT_FREE) {
        mju_copy(m_Data->qpos + m_Model->jnt_qposadr[joint], pose, 7);
        // Six velocities belong to a free joint's seven positions; left as they were, they would
        // carry the body off its pose on the next step.
        mju_zero(m_Data->qvel + m_Model->jnt_dofadr[joint], 6);
    } else if (m_Model->body_parentid[body] == 0) {
        // The model's body pose is relative to the parent, so it equals the world pose only
        // directly below the world body; a deeper body without a free joint is not moved.
        mju_copy(m_Model->body_pos + 3 * body, pose, 3);
        mju_copy(m_Model->body_quat + 4 * body, pose + 3, 4);
    }
    mj_forward(m_Model, m_Data);
}

void MujocoSceneInstance::UnweldBody(int32_t body) { Welds.erase(body); }

} // namespace Tovin
