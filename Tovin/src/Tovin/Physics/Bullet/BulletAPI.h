#pragma once

#include <string>

#include "Tovin/Physics/PhysicsAPI.h"

namespace Tovin {

// Bullet behind the physics API. Bullet keeps no process-wide state of its own beyond the contact
// callback that combines materials, which Init installs; worlds step on the main thread.
class BulletAPI final : public PhysicsAPI {
public:
    void Init() override;
    void Shutdown() override;
    MeshCookingFactory* GetMeshCookingFactory() override { return nullptr; }
    Ref<PhysicsScene> CreateScene(Scene* scene) override;
    Ref<PhysicsCaptureManager> GetCaptureManager() override { return nullptr; }
    const std::string& GetLastErrorMessage() override { return m_LastErrorMessage; }

    static bool IsInitialized();

private:
    std::string m_LastErrorMessage;
};

} // namespace Tovin
