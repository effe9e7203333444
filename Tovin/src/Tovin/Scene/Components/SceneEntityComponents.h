#pragma once

#include <cstdint>

#include "Tovin/Core/UUID.h"
#include "Tovin/Physics/PhysicsScene.h"

namespace Tovin {

// Records of the scene's own entity, never stored in the scene file.

struct SceneComponent {
    UUID SceneID = 0;
};

// Present while the scene plays.
struct PhysicsSceneComponent {
    Ref<Tovin::PhysicsScene> PhysicsScene;
};

// Present while the scene plays.
struct Box2DWorldComponent {
    void* World = nullptr;
    uint64_t Reserved = 0;
};

// Drone controller state of the data recorders; empty until recording needs it.
struct MultirotorDroneControllerComponent {};

} // namespace Tovin
