/*
 * Stands in for the physics back end, writing calls to StandInRecorder and simulating nothing.
 * ScopedRecordingPhysics installs a factory, PhysicsSystem::Init gets a RecordingPhysicsAPI from
 * it, and that hands out scenes whose controllers and bodies record in turn. The lines go to one
 * recorder, so their order shows the order of calls across different objects.
 */
#include "Support/RecordingPhysics.h"

#include <fmt/format.h>

#include "Support/StandInRecorder.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin::Testing {

using StandIns::StandInRecorder;

void RecordingCharacterController::Move(const glm::vec3& displacement)
{
    StandInRecorder::Record(fmt::format("CharacterController::Move {} {} {}", displacement.x, displacement.y, displacement.z));
}

void RecordingCharacterController::Rotate(const glm::quat& rotation)
{
    // The w component comes first, as in glm::quat's usual constructor, so an identity rotation is
    // a one followed by three zeros.
    StandInRecorder::Record(fmt::format("CharacterController::Rotate {} {} {} {}", rotation.w, rotation.x, rotation.y, rotation.z));
}

void RecordingCharacterController::SetTranslation(const glm::vec3& translation)
{
    StandInRecorder::Record(
        fmt::format("CharacterController::SetTranslation {} {} {}", translation.x, translation.y, translation.z));
}

void RecordingCharacterController::SetRotation(const glm::quat& rotation)
{
    StandInRecorder::Record(
        fmt::format("CharacterController::SetRotation {} {} {} {}", rotation.w, rotation.x, rotation.y, rotation.z));
}

Ref<PhysicsBody> RecordingPhysicsScene::CreateBody(Entity entity, uint32_t mode)
{
    // Null is returned and m_BodyMap stays untouched, so the entity has no body afterwards; a test
    // that needs one calls AddRecordingBody.
    StandInRecorder::Record(fmt::format("PhysicsScene::CreateBody {} {}", entity.GetHandle(), mode));
    return nullptr;
}

void RecordingPhysicsScene::DestroyBody(Entity entity)
{
    // Only records: a body stored by AddRecordingBody stays in m_BodyMap.
    StandInRecorder::Record(fmt::format("PhysicsScene::DestroyBody {}", entity.GetHandle()));
}

Ref<CharacterController> RecordingPhysicsScene::CreateCharacterController(Entity entity)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::CreateCharacterController {}", entity.GetHandle()));
    // For an unknown UUID operator[] adds an empty slot, and the reference lets the new controller
    // be stored straight into it. A second call for the same entity is recorded again but returns
    // the existing controller with its settings and velocities kept.
    Ref<CharacterController>& controller = m_ControllerMap[entity.GetUUID()];
    if (!controller)
        controller = Ref<RecordingCharacterController>::Create();
    return controller;
}

void RecordingPhysicsScene::DestroyCharacterController(Entity entity)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::DestroyCharacterController {}", entity.GetHandle()));
    m_ControllerMap.erase(entity.GetUUID());
}

void RecordingPhysicsScene::AddBodiesInBulk(const StepContext& context)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::AddBodiesInBulk {}", context.StepNanoseconds));
}

void RecordingPhysicsScene::PreSimulate(const StepContext& context)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::PreSimulate {}", context.StepNanoseconds));
}

void RecordingPhysicsScene::Simulate(const StepContext& context)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::Simulate {}", context.StepNanoseconds));
}

void RecordingPhysicsScene::StepEnd(const StepContext& context)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::StepEnd {}", context.StepNanoseconds));
}

void RecordingPhysicsScene::PostSimulate(const StepContext& context)
{
    StandInRecorder::Record(fmt::format("PhysicsScene::PostSimulate {}", context.StepNanoseconds));
}

void RecordingPhysicsScene::Teleport(Entity entity, const glm::vec3& position, const glm::quat& rotation, bool)
{
    // The trailing bool argument is left out of the line, so calls differing only in it look the
    // same.
    StandInRecorder::Record(fmt::format("PhysicsScene::Teleport {} {} {} {} {} {} {} {}", entity.GetHandle(), position.x,
                                        position.y, position.z, rotation.w, rotation.x, rotation.y, rotation.z));
}

Ref<PhysicsBody> RecordingPhysicsScene::AddRecordingBody(Entity entity)
{
    Ref<PhysicsBody> body = Ref<RecordingPhysicsBody>::Create(entity);
    // Replaces any body already stored for this entity, and leaves no line in the recorder.
    m_BodyMap[entity.GetUUID()] = body;
    return body;
}

void RecordingPhysicsBody::SetTranslation(const glm::vec3& translation)
{
    StandInRecorder::Record(fmt::format("PhysicsBody::SetTranslation {} {} {}", translation.x, translation.y, translation.z));
}

void RecordingPhysicsBody::SetRotation(const glm::quat& rotation)
{
    StandInRecorder::Record(
        fmt::format("PhysicsBody::SetRotation {} {} {} {}", rotation.w, rotation.x, rotation.y, rotation.z));
}

void RecordingPhysicsScene::Destroy()
{
    StandInRecorder::Record("PhysicsScene::Destroy");
    // With the map emptied, a later CreateCharacterController makes a fresh controller with
    // default settings.
    m_ControllerMap.clear();
}

std::pair<CookingResult, CookingResult> RecordingCookingFactory::CookMesh(const Ref<MeshColliderAsset>& asset, bool invalidateOld)
{
    // The asset must not be null, because its handle is read for the line.
    StandInRecorder::Record(fmt::format("MeshCookingFactory::CookMesh {} {}", uint64_t(asset->Handle), invalidateOld));
    return {CookingResult::Failure, CookingResult::Failure};
}

void RecordingPhysicsAPI::Init() { StandInRecorder::Record("PhysicsAPI::Init"); }

void RecordingPhysicsAPI::Shutdown() { StandInRecorder::Record("PhysicsAPI::Shutdown"); }

Ref<PhysicsScene> RecordingPhysicsAPI::CreateScene(Scene* scene)
{
    StandInRecorder::Record("PhysicsAPI::CreateScene");
    return Ref<RecordingPhysicsScene>::Create(scene);
}

ScopedRecordingPhysics::ScopedRecordingPhysics(bool start)
{
    // Set before Init, which creates the back end through this factory; each call of it makes a
    // new RecordingPhysicsAPI.
    PhysicsAPI::SetFactoryOverride([] { return std::make_unique<RecordingPhysicsAPI>(); });
    if (start)
        PhysicsSystem::Init();
}

ScopedRecordingPhysics::~ScopedRecordingPhysics()
{
    // Runs whatever start was, so a back end the test started itself is ended too. The override is
    // cleared only afterwards, so that later tests don't get recorders.
    PhysicsSystem::Shutdown();
    PhysicsAPI::SetFactoryOverride(nullptr);
}

} // namespace Tovin::Testing
