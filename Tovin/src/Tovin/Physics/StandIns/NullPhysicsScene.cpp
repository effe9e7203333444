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

Ref<CharacterController> NullPhysicsScene::GetCharacterControllerByID(UUID) { return nullptr; }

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

void NullPhysicsScene::Destroy() { StandInRecorder::Record("PhysicsScene::Destroy"); }

} // namespace Tovin::StandIns
