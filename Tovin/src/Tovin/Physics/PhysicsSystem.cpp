#include "Tovin/Physics/PhysicsSystem.h"

#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Bullet/BulletAPI.h"
#include "Tovin/Physics/PhysicsAPI.h"
#include "Tovin/Physics/PhysicsScene.h"

namespace Tovin {

namespace {
    uint32_t s_PhysicsAPIType = 0;
    std::unique_ptr<PhysicsAPI> s_API;
    PhysicsAPI::Factory s_FactoryOverride;
}

std::unique_ptr<PhysicsAPI> PhysicsAPI::Create()
{
    if (s_FactoryOverride)
        return s_FactoryOverride();
    TV_CORE_VERIFY(s_PhysicsAPIType == 0, "Unknown PhysicsAPI");
    return std::make_unique<BulletAPI>();
}

void PhysicsAPI::SetFactoryOverride(Factory factory) { s_FactoryOverride = std::move(factory); }

void PhysicsSystem::Init()
{
    std::unique_ptr<PhysicsAPI> api = PhysicsAPI::Create();
    s_API = std::move(api);
    s_API->Init();
}

void PhysicsSystem::Shutdown()
{
    if (!s_API)
        return;
    s_API->Shutdown();
    s_API.reset();
}

PhysicsAPI* PhysicsSystem::GetAPI() { return s_API.get(); }

uint32_t PhysicsSystem::GetPhysicsAPIType() { return s_PhysicsAPIType; }

void PhysicsSystem::SetPhysicsAPIType(uint32_t type) { s_PhysicsAPIType = type; }

Ref<PhysicsScene> PhysicsSystem::CreatePhysicsScene(Scene* scene)
{
    if (!s_API)
        return nullptr;
    return s_API->CreateScene(scene);
}

} // namespace Tovin
