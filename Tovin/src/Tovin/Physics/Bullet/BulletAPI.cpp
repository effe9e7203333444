#include "Tovin/Physics/Bullet/BulletAPI.h"

#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Bullet/BulletScene.h"

namespace Tovin {

namespace {
    bool s_Initialized = false;
}

void BulletAPI::Init()
{
    TV_CORE_VERIFY(!s_Initialized, "Can't initialize Jolt multiple times!");
    s_Initialized = true;
    BulletScene::InstallMaterialCallback();
}

void BulletAPI::Shutdown()
{
    if (!s_Initialized)
        return;
    BulletScene::RemoveMaterialCallback();
    m_LastErrorMessage.clear();
    s_Initialized = false;
}

bool BulletAPI::IsInitialized() { return s_Initialized; }

Ref<PhysicsScene> BulletAPI::CreateScene(Scene* scene) { return Ref<BulletScene>::Create(scene); }

} // namespace Tovin
