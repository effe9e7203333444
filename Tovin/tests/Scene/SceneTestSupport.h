#pragma once

#include "Tovin/Scene/Scene.h"

namespace Tovin {

// Sets the runtime flags that scene start and stop own, for tests without a running scene.
class SceneTestAccess {
public:
    static void SetPlaying(Scene& scene, bool playing)
    {
        scene.m_IsPlaying = playing;
        scene.m_ShouldSimulate = playing;
    }
    static void AddFreeStepHooks(Scene& scene) { scene.AddFreeStepHooks(); }
};

// A registry entity with an identity, entered in the scene's map, as entity creation will make it.
inline Entity MakeTestEntity(Scene& scene, UUID id = UUID())
{
    Entity entity(scene.GetRegistry().Create(), &scene);
    entity.AddComponent<IDComponent>(id);
    scene.GetEntityMap()[id] = entity;
    return entity;
}

} // namespace Tovin
