#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Physics/StandIns/NullPhysicsScene.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin::StandIns {

Ref<PhysicsBody> NullPhysicsScene::CreateBody(Entity entity, uint32_t mode)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::CreateBody {} {}", entity.GetHandle(), mode));
    return nullptr;
}

void NullPhysicsScene::DestroyBody(Entity entity)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::DestroyBody {}", entity.GetHandle()));
}

Ref<CharacterController> NullPhysicsScene::CreateCharacterController(Entity entity)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::CreateCharacterController {}", entity.GetHandle()));
    return nullptr;
}

void NullPhysicsScene::DestroyCharacterController(Entity entity)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::DestroyCharacterController {}", entity.GetHandle()));
}

} // namespace Tovin::StandIns
