#pragma once

namespace Tovin {

// The scene file's robot controller block and the robot controllers' part of the scene's reads, writes and
// prefab copies (start pose before a write; after a read, motion graphs follow the MuJoCo instance that now
// serves their entity). The systems' start-up installs them.
struct RobotControllerComponentKeys {
    static void Install();
};

} // namespace Tovin
