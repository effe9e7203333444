/*
 * Brings the Bullet back end up and down and hands out its scenes and cooking factory. The started
 * flag belongs to the file, not the object, so it is shared by all BulletAPI instances, and a
 * second Init needs a Shutdown in between.
 */
#include "Tovin/Physics/Bullet/BulletAPI.h"

#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Bullet/BulletCaptureManager.h"
#include "Tovin/Physics/Bullet/BulletCookingFactory.h"
#include "Tovin/Physics/Bullet/BulletScene.h"

namespace Tovin {

namespace {
    bool s_Initialized = false;
}

BulletAPI::BulletAPI() = default;
BulletAPI::~BulletAPI() = default;

void BulletAPI::Init()
{
    TV_CORE_VERIFY(!s_Initialized, "Can't initialize Jolt multiple times!");
    s_Initialized = true;
    BulletScene::InstallMaterialCallback();
    BulletScene::InstallContactCallbacks();
    m_CookingFactory = Ref<BulletCookingFactory>::Create();
    m_CookingFactory->Init();
    m_CaptureManager = Ref<BulletCaptureManager>::Create();
}

void BulletAPI::Shutdown()
{
    // Makes a repeated Shutdown, or one without Init, do nothing.
    if (!s_Initialized)
        return;
    m_CaptureManager = nullptr;
    if (m_CookingFactory) {
        m_CookingFactory->Shutdown();
        m_CookingFactory = nullptr;
    }
    BulletScene::RemoveMaterialCallback();
    BulletScene::RemoveContactCallbacks();
    // Cleared so that an old message does not show up after a later Init.
    SetLastErrorMessage({});
    s_Initialized = false;
}

bool BulletAPI::IsInitialized() { return s_Initialized; }

Ref<MeshCookingFactory> BulletAPI::GetMeshCookingFactory() { return m_CookingFactory; }

Ref<PhysicsScene> BulletAPI::CreateScene(Scene* scene) { return Ref<BulletScene>::Create(scene); }

// Returns a copy made under the lock, so a later SetLastErrorMessage on another thread can't
// change what the caller holds.
std::string BulletAPI::GetLastErrorMessage()
{
    std::lock_guard lock(m_LastErrorMutex);
    return m_LastErrorMessage;
}

void BulletAPI::SetLastErrorMessage(std::string message)
{
    std::lock_guard lock(m_LastErrorMutex);
    m_LastErrorMessage = std::move(message);
}

} // namespace Tovin
