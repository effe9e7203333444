#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Tovin/Core/Ref.h"
#include "Tovin/Physics/PhysicsCaptureManager.h"

namespace Tovin {

class MeshCookingFactory;
class PhysicsScene;
class Scene;

// The physics back end of the active project. PhysicsSystem owns the one instance; main thread.
class PhysicsAPI {
public:
    virtual ~PhysicsAPI() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // Made at Init, released at Shutdown.
    virtual Ref<MeshCookingFactory> GetMeshCookingFactory() = 0;
    // The world of a starting scene; the scene outlives it.
    virtual Ref<PhysicsScene> CreateScene(Scene* scene) = 0;
    virtual Ref<PhysicsCaptureManager> GetCaptureManager() = 0;
    // The last failure text the back end reported; empty when there was none. Any thread.
    virtual std::string GetLastErrorMessage() = 0;

    // The back end for PhysicsSystem's API value: 0 is Bullet; any other value ends the process
    // ("Unknown PhysicsAPI"). A factory set with SetFactoryOverride is asked instead.
    static std::unique_ptr<PhysicsAPI> Create();

    using Factory = std::function<std::unique_ptr<PhysicsAPI>()>;
    // Test seam: every Create() returns what the factory makes until it is cleared with an empty one.
    static void SetFactoryOverride(Factory factory);
};

} // namespace Tovin
