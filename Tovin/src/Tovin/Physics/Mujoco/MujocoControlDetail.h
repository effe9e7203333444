#pragma once

// Shared by the control sources of the MuJoCo instance, and by the robot environment's controls (Robotics),
// which write the same clamped values; not for other areas.

#include <algorithm>
#include <cmath>

#include <mujoco/mujoco.h>

namespace Tovin::MujocoControl {

// What an actuator's first two gains make of it.
enum class ActuatorKind { PositionLike, VelocityLike, ForceLike };

inline ActuatorKind Classify(const mjModel* model, int actuator)
{
    const double* gain = model->actuator_gainprm + mjNGAIN * actuator;
    if (std::abs(gain[0]) > 1e-6)
        return ActuatorKind::PositionLike;
    if (std::abs(gain[1]) > 1e-6)
        return ActuatorKind::VelocityLike;
    return ActuatorKind::ForceLike;
}

// The joint an actuator drives through a joint transmission, else -1.
inline int ActuatorJoint(const mjModel* model, int actuator)
{
    if (model->actuator_trntype[actuator] != mjTRN_JOINT)
        return -1;
    const int joint = model->actuator_trnid[2 * actuator];
    return joint >= 0 && joint < model->njnt ? joint : -1;
}

inline bool ValidAddress(int address, int count) { return address >= 0 && address < count; }

inline double ClampToJointRange(const mjModel* model, int joint, double value)
{
    if (!model->jnt_limited[joint])
        return value;
    return std::max(model->jnt_range[2 * joint], std::min(value, model->jnt_range[2 * joint + 1]));
}

inline double ClampToControlRange(const mjModel* model, int actuator, double value)
{
    if (!model->actuator_ctrllimited[actuator])
        return value;
    const double* range = model->actuator_ctrlrange + 2 * actuator;
    return std::max(range[0], std::min(value, range[1]));
}

inline const char* ObjectName(const mjModel* model, int type, int id, const char* fallback)
{
    const char* name = id >= 0 ? mj_id2name(model, type, id) : nullptr;
    return name ? name : fallback;
}

// Each message below is given once per process.
struct Reports {
    bool SizeMismatch = false;
    bool RunawayRepair = false;
    bool NonFiniteTarget = false; // position and velocity messages share it
    bool PositionJump = false;
    bool SanitizedState = false;
    bool IncomingOutOfRange = false;
    bool IncomingHighVelocity = false;
    bool UnfitValue = false;
    bool OverlayActive = false;
    bool OverlayWithoutActuators = false;
    bool HoldingNonPolicyJoints = false;
};
Reports& GetReports();

// The shared once-per-process error of a non-finite position or velocity target.
void ReportNonFiniteTarget(int actuator, int joint, bool position);

// A target that is not finite falls back to the current state.
inline double FiniteOrCurrent(double target, double current, int actuator, int joint, bool position)
{
    if (std::isfinite(target)) [[likely]]
        return target;
    ReportNonFiniteTarget(actuator, joint, position);
    return current;
}

} // namespace Tovin::MujocoControl
