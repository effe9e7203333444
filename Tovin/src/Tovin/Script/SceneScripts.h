#pragma once

#include <string>

#include "Tovin/Core/TimeTypes.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/Registry/EntityHandle.h"

namespace Tovin {

class Registry;
class Scene;

// A playing scene's scripts: the managed instances made at start and released at stop, the per-step
// script phases and the free-step hooks, and the script side of entity destruction. Main thread only;
// the phases run on the time manager's tasks.
class SceneScripts {
public:
    // The script parts of every scene: the five script-phase tasks, the script component's listener and
    // the destruction notice. Installed once at start-up.
    static void Install();

    // Makes the managed instance of every scripted entity whose script is valid for its domain, then calls
    // "OnCreate" on each; invalid scripts are logged.
    static void CreateInstances(Scene& scene);
    // "OnDestroy" on every valid script, then releases its instance.
    static void DestroyInstances(Scene& scene);

    // Nothing unless the scene plays and simulates. Otherwise advances the managed timer, then calls
    // `method` with the step in seconds on every scripted entity (last script first), logging each
    // entity whose script is unknown or has no instance. elapsedMs, when given, receives the time taken.
    static void InvokePhase(Scene& scene, const StepContext& context, const std::string& method, float* elapsedMs);
    // "OnPhysicsUpdate" with 0.0 on every scripted entity that has a rigid body and an instance: no flags,
    // no timer tick, no log.
    static void InvokePhysicsUpdate(Scene& scene);
    // Frame hooks list 0 and 1, priority 0, only when the settings enable free stepping.
    static void AddFreeStepHooks(Scene& scene);

    // "OnDestroyInternal" on the entity's script and, withDescendants, pre-order on its subtree's (invalid
    // children are skipped with their subtrees).
    static void NotifyDestruction(Scene& scene, Entity entity, bool withDescendants);
    // Component listener, called as listener(scene, registry, entity): a script leaving drops its storage.
    static void OnComponentDestroy(Scene* scene, Registry& registry, EntityHandle entity);
};

} // namespace Tovin
