#pragma once

#include <mutex>
#include <string>

#include "Tovin/Physics/PhysicsAPI.h"

namespace Tovin {

class BulletCookingFactory;

// Bullet behind the physics API. Bullet keeps no process-wide state of its own beyond the contact
// callbacks, which Init installs; worlds step on the main thread. The cooking factory lives from Init to
// Shutdown.
class BulletAPI final : public PhysicsAPI {
public:
    BulletAPI();
    ~BulletAPI() override;

    void Init() override;
    void Shutdown() override;
    Ref<MeshCookingFactory> GetMeshCookingFactory() override;
    Ref<PhysicsScene> CreateScene(Scene* scene) override;
    Ref<PhysicsCaptureManager> GetCaptureManager() override { return m_CaptureManager; }
    std::string GetLastErrorMessage() override;

    // Keeps the text as the last error message; any thread.
    void SetLastErrorMessage(std::string message);

    static bool IsInitialized();

private:
    Ref<BulletCookingFactory> m_CookingFactory;
    Ref<PhysicsCaptureManager> m_CaptureManager;
    std::mutex m_LastErrorMutex;
    std::string m_LastErrorMessage;
};

} // namespace Tovin
