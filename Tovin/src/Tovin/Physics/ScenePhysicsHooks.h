#pragma once

namespace Tovin {

// The physics parts of every scene: the Box2D, Jolt and MuJoCo tasks, the component listeners that keep
// the worlds in step with the entities and the collider meshes among the scene renderer's debug shapes.
// Installed once at start-up.
class ScenePhysicsHooks {
public:
    static void Install();

private:
    // The Jolt collider meshes in the scene renderer's debug shapes (PhysicsDebugDraw.cpp).
    static void InstallDebugShapes();
};

} // namespace Tovin
