#pragma once

#include "Tovin/Recording/Recorders/RobotRecorder.h"

namespace Tovin::Data {

// The robot recorder over every joint of each model: undriven joints are labelled with their own name, or,
// for a joint the scene made from an entity ("mirel_joint_<uuid>"), with that entity's name.
class MujocoFullRecorder : public RobotRecorder {
public:
    using RobotRecorder::RobotRecorder;

protected:
    bool RecordsAllJoints() const override { return true; }
    std::string UndrivenJointLabel(const std::string& jointName) const override;
};

} // namespace Tovin::Data
