#pragma once

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/SceneScripts.h"

namespace Tovin {

// Sets the runtime flags that scene start and stop own, for tests without a running scene.
class SceneTestAccess {
public:
    static void SetPlaying(Scene& scene, bool playing)
    {
        scene.m_IsPlaying = playing;
        scene.m_ShouldSimulate = playing;
    }
    static void AddFreeStepHooks(Scene& scene) { SceneScripts::AddFreeStepHooks(scene); }
    static void BindOnRuntimeStartCallbacks(Scene& scene) { scene.BindOnRuntimeStartCallbacks(); }
};

// A registry entity with an identity, entered in the scene's map, as entity creation will make it.
inline Entity MakeTestEntity(Scene& scene, UUID id = UUID())
{
    Entity entity(scene.GetRegistry().Create(), &scene);
    entity.AddComponent<IDComponent>(id);
    scene.GetEntityMap()[id] = entity;
    return entity;
}

// Activates a runtime asset manager without an asset pack for its lifetime: only the assets added through
// AssetManager::AddMemoryOnlyAsset are valid. Main thread only.
class ScopedRuntimeAssets {
public:
    ScopedRuntimeAssets() { Project::SetActiveAssetManager(m_Manager); }
    ~ScopedRuntimeAssets()
    {
        Project::SetActiveAssetManager(nullptr);
        m_Manager->Shutdown();
        AssetImporter::Shutdown();
    }
    ScopedRuntimeAssets(const ScopedRuntimeAssets&) = delete;
    ScopedRuntimeAssets& operator=(const ScopedRuntimeAssets&) = delete;

private:
    Ref<RuntimeAssetManager> m_Manager = Ref<RuntimeAssetManager>::Create();
};

} // namespace Tovin
