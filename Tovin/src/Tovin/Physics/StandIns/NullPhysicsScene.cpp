/*
 * Implements the physics world interface by writing a text line for the calls it receives, without
 * simulating. The one state it keeps is a map from entity UUID to character controller, filled on
 * create, read by the lookup and emptied by the destroy calls. Records name entities by handle,
 * while the map uses the UUID.
 */
#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Physics/StandIns/NullPhysicsScene.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

void CharacterController::Move(const glm::vec3& displacement)
{
    StandIns::StandInRecorder::Record(
        fmt::format("CharacterController::Move {} {} {}", displacement.x, displacement.y, displacement.z));
}

void CharacterController::Rotate(const glm::quat& rotation)
{
    StandIns::StandInRecorder::Record(
        fmt::format("CharacterController::Rotate {} {} {} {}", rotation.w, rotation.x, rotation.y, rotation.z));
}

} // namespace Tovin

namespace Tovin::StandIns {

Ref<PhysicsBody> NullPhysicsScene::CreateBody(Entity entity, uint32_t mode)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::CreateBody {} {}", entity.GetHandle(), mode));
    // No body exists, so callers must cope with null.
    return nullptr;
}

void NullPhysicsScene::DestroyBody(Entity entity)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::DestroyBody {}", entity.GetHandle()));
}

Ref<CharacterController> NullPhysicsScene::CreateCharacterController(Entity entity)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::CreateCharacterController {}", entity.GetHandle()));
    // operator[] inserts an empty Ref for a new UUID, and the reference lets the next lines fill
    // that entry in place. A second create for the same entity is recorded again but returns the
    // controller already there.
    Ref<CharacterController>& controller = m_Controllers[entity.GetUUID()];
    if (!controller)
        controller = Ref<CharacterController>::Create();
    return controller;
}

void NullPhysicsScene::DestroyCharacterController(Entity entity)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::DestroyCharacterController {}", entity.GetHandle()));
    // Erasing an unknown UUID does nothing. A controller still referenced elsewhere outlives its
    // entry.
    m_Controllers.erase(entity.GetUUID());
}

Ref<CharacterController> NullPhysicsScene::GetCharacterControllerByID(UUID entityID)
{
    // Uses find because operator[] would add an empty entry for each miss. Lookups are not
    // recorded.
    auto it = m_Controllers.find(entityID);
    return it != m_Controllers.end() ? it->second : nullptr;
}

void NullPhysicsScene::AddBodiesInBulk(const StepContext& context)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::AddBodiesInBulk {}", context.StepNanoseconds));
}

void NullPhysicsScene::PreSimulate(const StepContext& context)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::PreSimulate {}", context.StepNanoseconds));
}

void NullPhysicsScene::Simulate(const StepContext& context)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::Simulate {}", context.StepNanoseconds));
}

void NullPhysicsScene::StepEnd(const StepContext& context)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::StepEnd {}", context.StepNanoseconds));
}

void NullPhysicsScene::PostSimulate(const StepContext& context)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::PostSimulate {}", context.StepNanoseconds));
}

void NullPhysicsScene::Destroy()
{
    StandInRecorder::Record("PhysicsScene::Destroy");
    // Drops the map's references, so later lookups return null until controllers are created
    // again.
    m_Controllers.clear();
}

} // namespace Tovin::StandIns
