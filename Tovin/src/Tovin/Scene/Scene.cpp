#include "Tovin/Scene/Scene.h"

#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/StandIns/AssetManager.h"

namespace Tovin {

namespace {

// Not owning; main thread only.
std::unordered_map<UUID, Scene*>& LiveScenes()
{
    static std::unordered_map<UUID, Scene*> s_Scenes;
    return s_Scenes;
}

} // namespace

Scene::Scene(const std::string& name, bool isEditorScene, bool initialize)
    : m_SceneID(), m_TimeManager(this), m_Settings(std::make_unique<SceneSettings>(SceneSettings())),
      m_Observer(std::make_unique<Observer>(this)), m_StepCapture(std::make_unique<GrpcStepCapture>(this)),
      m_Name(name), m_IsEditorScene(isEditorScene)
{
    m_SceneEntity = m_Registry.Create();
    m_Registry.Emplace<SceneComponent>(m_SceneEntity, SceneComponent{m_SceneID});
    LiveScenes()[m_SceneID] = this;
    m_PrefabManager = std::make_unique<PrefabManager>(this);

    if (initialize) {
        ConnectComponentListeners();
        m_TimeManager.AddRunner(50.0, "Robot");
        m_TimeManager.AddRunner(30.0, "Capture");
    }
}

Scene::~Scene()
{
    // Environment maps the render gather made for dynamic skies.
    if (Pool<SkyLightComponent>* skyLights = m_Registry.FindStorage<SkyLightComponent>()) {
        for (size_t i = skyLights->Size(); i > 0; i--) {
            const SkyLightComponent& skyLight = skyLights->RecordAt(i - 1);
            if (skyLight.DynamicSky && SceneStandIns::AssetManager::IsAssetHandleValid(skyLight.EnvironmentMap))
                SceneStandIns::AssetManager::RemoveAsset(skyLight.EnvironmentMap);
        }
    }

    for (const auto& [key, mesh] : m_DebugMeshCache) {
        ReleaseAssetDeferred(mesh.StaticMesh);
        ReleaseAssetDeferred(mesh.MeshSource);
    }
    m_DebugMeshCache.clear();
    for (const auto& [id, mesh] : m_ColliderHullMeshCache) {
        ReleaseAssetDeferred(mesh.StaticMesh);
        ReleaseAssetDeferred(mesh.MeshSource);
    }
    m_ColliderHullMeshCache.clear();

    m_OnEntityDestroyedCallback = nullptr;

    // Children are reached by the walk itself.
    m_Registry.View<IDComponent>().Each([this](EntityHandle entity) { DestroyEntityOnShutdown(Entity(entity, this)); });
    m_Registry.EachLiveSlot([this](EntityHandle entity) { m_Registry.Destroy(entity); });

    DisconnectComponentListeners();
    LiveScenes().erase(m_SceneID);
    MiniAudioEngine::OnSceneDestruct(m_SceneID);
}

Ref<Scene> Scene::GetScene(UUID sceneID)
{
    auto it = LiveScenes().find(sceneID);
    return it != LiveScenes().end() ? Ref<Scene>(it->second) : nullptr;
}

void Scene::OnViewportResize(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom)
{
    m_ViewportLeft = left;
    m_ViewportTop = top;
    m_ViewportRight = right;
    m_ViewportBottom = bottom;
}

Ref<PhysicsScene> Scene::GetPhysicsScene() const
{
    const PhysicsSceneComponent* component = m_Registry.TryGet<PhysicsSceneComponent>(m_SceneEntity);
    return component ? component->PhysicsScene : nullptr;
}

void Scene::SortEntities()
{
    // An identity without a map entry sorts last rather than failing the sort.
    auto mappedHandle = [this](UUID id) {
        auto it = m_EntityIDMap.find(id);
        return it != m_EntityIDMap.end() ? uint32_t(it->second.GetHandle()) : 0xFFFFFFFFu;
    };
    m_Registry.Sort<IDComponent>(
        [&](const IDComponent& a, const IDComponent& b) { return mappedHandle(a.ID) < mappedHandle(b.ID); });
}

// The six components whose destroy listeners release runtime state go first, in this order.
void Scene::DestroyEntityOnShutdown(Entity entity)
{
    if (!entity.IsValid())
        return;
    entity.RemoveComponentIfExists<PrefabComponent>();
    entity.RemoveComponentIfExists<ScriptComponent>();
    entity.RemoveComponentIfExists<AudioComponent>();
    entity.RemoveComponentIfExists<RigidBody2DComponent>();
    entity.RemoveComponentIfExists<RigidBodyComponent>();
    entity.RemoveComponentIfExists<CharacterControllerComponent>();
    const UUID id = entity.GetComponent<IDComponent>().ID;
    m_Registry.Destroy(entity.GetHandle());
    auto it = m_EntityIDMap.find(id);
    if (it != m_EntityIDMap.end() && it->second == entity)
        m_EntityIDMap.erase(it);
}

} // namespace Tovin
