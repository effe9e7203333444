#pragma once

namespace Tovin {

// The motion graph parts of every scene: the "UpdateRobotControllers" task row.
class RobotControllerHooks {
public:
    static void Install();
};

} // namespace Tovin
