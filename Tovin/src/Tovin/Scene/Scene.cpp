#include "Tovin/Scene/Scene.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/SceneSettings.h"

namespace Tovin {

namespace {

// Not owning. Scenes are made and released on the asset thread too (prefab reads): entering and leaving
// take the lock exclusively, GetScene shares it.
std::unordered_map<UUID, Scene*>& LiveScenes()
{
    static std::unordered_map<UUID, Scene*> s_Scenes;
    return s_Scenes;
}

std::shared_mutex& LiveScenesMutex()
{
    static std::shared_mutex s_Mutex;
    return s_Mutex;
}

} // namespace

Scene::Scene(const std::string& name, bool isEditorScene, bool initialize)
    : m_SceneID(), m_TimeManager(this), m_Settings(std::make_unique<SceneSettings>(SceneSettings::CreateForNewScene())),
      m_Name(name), m_IsEditorScene(isEditorScene)
{
    TV_CORE_VERIFY(SceneHooks::IsInstalled(), "A scene was made before the systems installed their scene hooks");
    for (SceneHooks::RecordMaker maker : SceneHooks::GetRecordMakers())
        m_SystemRecords.push_back(maker(*this));
    m_SceneEntity = m_Registry.Create();
    m_Registry.Emplace<SceneComponent>(m_SceneEntity, SceneComponent{m_SceneID});
    {
        std::unique_lock lock(LiveScenesMutex());
        LiveScenes()[m_SceneID] = this;
    }
    m_PrefabManager = std::make_unique<PrefabManager>(this);

    if (initialize) {
        ConnectComponentListeners();
        m_TimeManager.AddRunner(50.0, "Robot");
        m_TimeManager.AddRunner(30.0, "Capture");
    }
}

Scene::~Scene()
{
    // The last reference is gone, so no other thread can reach the scene: its registry is this thread's now
    // (prefab scenes are read on the asset thread and released on the main thread).
    m_Registry.AdoptByCurrentThread();

    // Listeners and entity destructions below may look the scene up: they find none, so no Ref of theirs
    // can delete it a second time.
    {
        std::unique_lock lock(LiveScenesMutex());
        LiveScenes().erase(m_SceneID);
    }

    // Environment maps the render gather made for dynamic skies.
    if (Pool<SkyLightComponent>* skyLights = m_Registry.FindStorage<SkyLightComponent>()) {
        for (size_t i = skyLights->Size(); i > 0; i--) {
            const SkyLightComponent& skyLight = skyLights->RecordAt(i - 1);
            if (skyLight.DynamicSky && AssetManager::IsAssetHandleValid(skyLight.EnvironmentMap))
                AssetManager::RemoveAsset(skyLight.EnvironmentMap);
        }
    }

    m_OnEntityDestroyedCallback = nullptr;

    // Last identity first; children are reached by the walk itself. Destroying the last entity keeps
    // the rest in order, so no re-sort is needed after the first.
    EnsureIdentityOrder();
    if (Pool<IDComponent>* ids = m_Registry.FindStorage<IDComponent>()) {
        for (size_t remaining = ids->Size(); remaining > 0; remaining = std::min(remaining - 1, ids->Size()))
            DestroyEntity(Entity(ids->At(remaining - 1), this), true, false, false);
    }
    m_Registry.EachLiveSlot([this](EntityHandle entity) { m_Registry.Destroy(entity); });

    DisconnectComponentListeners();
    for (SceneHooks::SceneDestroyedFn destroyed : SceneHooks::GetSceneDestroyed())
        destroyed(m_SceneID);
}

Ref<Scene> Scene::GetScene(UUID sceneID)
{
    // A scene no Ref holds (made on the stack, or being released) is not handed out: the Ref would delete it.
    std::shared_lock lock(LiveScenesMutex());
    auto it = LiveScenes().find(sceneID);
    return it != LiveScenes().end() && it->second->GetRefCount() > 0 ? Ref<Scene>(it->second) : nullptr;
}

void Scene::OnViewportResize(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom)
{
    m_ViewportLeft = left;
    m_ViewportTop = top;
    m_ViewportRight = right;
    m_ViewportBottom = bottom;
}

// An identity without a map entry sorts last rather than failing the sort.
void Scene::SortEntities()
{
    m_IdentityOrderStale = false;
    Pool<IDComponent>& ids = m_Registry.Storage<IDComponent>();
    const std::vector<EntityHandle>& entities = ids.Entities();
    if (!m_EntityMapDiverged) {
        // Each identity maps to the entity holding it, so the mapped handles are the pool's own.
        if (std::is_sorted(entities.begin(), entities.end()))
            return;
        ids.SortPositions([&](uint32_t a, uint32_t b) { return entities[a] < entities[b]; });
        return;
    }

    std::vector<uint32_t> keys(ids.Size());
    bool diverged = false;
    for (size_t position = 0; position < keys.size(); position++) {
        auto it = m_EntityIDMap.find(ids.RecordAt(position).ID);
        keys[position] = it != m_EntityIDMap.end() ? uint32_t(it->second.GetHandle()) : 0xFFFFFFFFu;
        diverged |= keys[position] != entities[position];
    }
    m_EntityMapDiverged = diverged;
    if (!std::is_sorted(keys.begin(), keys.end()))
        ids.SortPositions([&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
}

Entity Scene::GetEntityWithUUID(UUID id) const
{
    auto it = m_EntityIDMap.find(id);
    TV_CORE_VERIFY(it != m_EntityIDMap.end(), "Invalid entity ID or entity doesn't exist in scene!");
    return it->second;
}

void Scene::OnSceneTransition(AssetHandle scene)
{
    if (m_OnSceneTransitionCallback)
        m_OnSceneTransitionCallback(scene);
    else
        TV_CORE_WARN("Cannot transition scene - no callback set!");
}

} // namespace Tovin
