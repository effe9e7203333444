#pragma once

#include <cstdint>

namespace Tovin::Robotics {

class RobotManager;

// Script handles of robot managers: the manager's address, followed only while the manager made under it
// lives. Main thread.
uint64_t AddRobotManagerHandle(RobotManager* manager);
// The manager behind a live handle; null after the error "RobotManager handle {} is not valid" (tag
// "Scripting") for any other value.
RobotManager* FindRobotManager(uint64_t handle);
// The manager, no longer followed, for its owner to delete; null after the same error.
RobotManager* RemoveRobotManagerHandle(uint64_t handle);

} // namespace Tovin::Robotics
