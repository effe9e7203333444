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

// A drone's telemetry, read by the drone data recorder. Units are the flight controller's; not stored in
// scene files, and nothing writes it yet.
struct MultirotorDroneControllerComponent {
    float PN = 0.0f, PE = 0.0f, PD = 0.0f;       // position north, east, down
    float VN = 0.0f, VE = 0.0f, VD = 0.0f;       // velocity north, east, down
    float AccX = 0.0f, AccY = 0.0f, AccZ = 0.0f; // accelerometer
    float GyrX = 0.0f, GyrY = 0.0f, GyrZ = 0.0f; // gyroscope
    float Roll = 0.0f, Pitch = 0.0f, Yaw = 0.0f;
    float DesRoll = 0.0f, DesPitch = 0.0f, DesYaw = 0.0f; // the controller's targets
    float SPD = 0.0f;  // ground speed
    float GCrs = 0.0f; // ground course
    float DVelX = 0.0f, DVelY = 0.0f; // desired velocity
    float DAcX = 0.0f, DAcY = 0.0f;   // desired acceleration
    uint64_t TimeUS = 0;              // controller time, microseconds
    float WPDst = 0.0f, WPBrg = 0.0f; // waypoint distance and bearing
    float MagX = 0.0f, MagY = 0.0f, MagZ = 0.0f;
};

} // namespace Tovin
