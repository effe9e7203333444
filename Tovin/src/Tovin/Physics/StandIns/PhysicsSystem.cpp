#include "Tovin/Physics/StandIns/PhysicsSystem.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Core/Verify.h"

namespace Tovin::ProjectStandIns {

namespace {
    uint32_t s_PhysicsAPIType = 0;
}

void PhysicsSystem::Init()
{
    TV_CORE_VERIFY(s_PhysicsAPIType == 0, "Unknown PhysicsAPI");
    StandIns::StandInRecorder::Record("PhysicsSystem::Init");
}

void PhysicsSystem::Shutdown() { StandIns::StandInRecorder::Record("PhysicsSystem::Shutdown"); }

uint32_t PhysicsSystem::GetPhysicsAPIType() { return s_PhysicsAPIType; }

void PhysicsSystem::SetPhysicsAPIType(uint32_t type) { s_PhysicsAPIType = type; }

} // namespace Tovin::ProjectStandIns
