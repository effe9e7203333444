#pragma once

#include <cstdint>

// Stand-in for the physics system's start and stop around a project, until the physics subsystem exists.
// Each call records itself (StandInRecorder) under the name of the real operation. Main thread.
namespace Tovin::ProjectStandIns {

class PhysicsSystem {
public:
    // Creates the backend the setting selects: 0 is the only one; any other value ends the process
    // ("Unknown PhysicsAPI").
    static void Init();
    static void Shutdown();

    // The physics backend setting; 0 at start. The editor's activation copies the project's choice into it.
    static uint32_t GetPhysicsAPIType();
    static void SetPhysicsAPIType(uint32_t type);
};

} // namespace Tovin::ProjectStandIns
