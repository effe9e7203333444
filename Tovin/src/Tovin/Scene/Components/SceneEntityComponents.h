#pragma once

#include <cstdint>

#include "Tovin/Core/UUID.h"
#include "Tovin/Scene/Components/SystemRef.h"

class b2World;

namespace Tovin {

class ContactListener2D;
class PhysicsScene;

// Records of the scene's own entity, never stored in the scene file.

struct SceneComponent {
    UUID SceneID = 0;
};

// Present while the scene plays.
struct PhysicsSceneComponent {
    SystemRef<Tovin::PhysicsScene> PhysicsScene;
};

// Present while the scene plays.
// Present while the scene plays; both are owned and deleted when the scene stops.
struct Box2DWorldComponent {
    b2World* World = nullptr;
    ContactListener2D* ContactListener = nullptr;
};

// Drone controller state of the data recorders; empty until recording needs it.
struct MultirotorDroneControllerComponent {};

} // namespace Tovin
