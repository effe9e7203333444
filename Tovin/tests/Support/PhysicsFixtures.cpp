/*
 * Sets up the static physics state a test needs and tears it down again: layers, settings and API
 * type are in place before Init, and are cleared only after Shutdown.
 */
#include "Support/PhysicsFixtures.h"

#include "Tovin/Project/PhysicsLayer.h"
#include "Tovin/Project/PhysicsSettings.h"
#include "Tovin/Physics/PhysicsSystem.h"

namespace Tovin::Testing {

void StartBulletPhysics()
{
    PhysicsLayerManager::ClearLayers();
    PhysicsLayerManager::AddLayer("Default", true);
    PhysicsSettings::Get() = {};
    PhysicsSystem::SetPhysicsAPIType(0);
    PhysicsSystem::Init();
}

void StopBulletPhysics()
{
    PhysicsSystem::Shutdown();
    PhysicsLayerManager::ClearLayers();
    PhysicsSettings::Get() = {};
}

} // namespace Tovin::Testing
