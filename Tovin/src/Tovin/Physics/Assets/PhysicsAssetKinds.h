#pragma once

namespace Tovin {

// The physics area's asset kinds: the MuJoCo scene, mesh collider and convex hull serializers of the asset importer, which the systems' start-up installs.
struct PhysicsAssetKinds {
    static void Install();
};

} // namespace Tovin
