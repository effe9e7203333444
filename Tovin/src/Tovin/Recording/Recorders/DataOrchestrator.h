#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct mjModel_;

namespace Tovin::Data {

// One bit per joint of a model: set when an actuator drives the joint.
struct ActuatedJointMask {
    std::vector<uint32_t> Words;
    int32_t Bits = 0; // the model's joint count

    bool Test(int32_t joint) const
    {
        return joint >= 0 && joint < Bits && (Words[size_t(joint) / 32] >> (uint32_t(joint) % 32) & 1u) != 0;
    }
};

// Maps an actuator's control range onto the range of the joint it drives; disabled maps pass values on.
struct ActionRangeMap {
    bool Enabled = false;
    float CtrlMin = 0.0f, CtrlMax = 0.0f;
    float JointMin = 0.0f, JointMax = 0.0f;
};

// The MuJoCo helpers of the data recorders.
namespace DataOrchestrator {
    // The joint an actuator drives (directly, or as the first joint of its tendon), or -1.
    int32_t DrivenJoint(const mjModel_* model, int32_t actuator);
    int32_t FindTendonJoint(const mjModel_* model, int32_t tendon);
    ActuatedJointMask BuildActuatedJointMask(const mjModel_* model);
    std::vector<ActionRangeMap> BuildActionRangeMaps(const mjModel_* model);
    float MapControl(float value, const ActionRangeMap& map);
} // namespace DataOrchestrator

} // namespace Tovin::Data
