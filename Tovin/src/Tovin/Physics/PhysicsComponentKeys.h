#pragma once

namespace Tovin {

// The scene file's physics blocks (2D and 3D bodies, controllers and colliders) and the MuJoCo instances
// the scene's reads and prefab copies make. The systems' start-up installs them.
struct PhysicsComponentKeys {
    static void Install();
};

} // namespace Tovin
