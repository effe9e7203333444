#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneHooks.h"

namespace Tovin {

// The scene's own listener, then the systems' in the order they were installed; disconnected in the same order.
void Scene::ConnectComponentListeners()
{
    const SceneHooks::ListenerRow prefabRow = {SceneHooks::DestroySignal<PrefabComponent>, OnPrefabComponentDestroy,
                                                 false, true};
    auto connect = [this](const SceneHooks::ListenerRow& row) {
        if (!row.Physics || !m_IsEditorScene)
            row.Signal(m_Registry).Connect(row.Function, this);
    };
    connect(prefabRow);
    for (const SceneHooks::ListenerRow& row : SceneHooks::GetListenerRows())
        connect(row);
}

// Disconnecting a listener that was never connected changes nothing.
void Scene::DisconnectComponentListeners()
{
    const SceneHooks::ListenerRow prefabRow = {SceneHooks::DestroySignal<PrefabComponent>, OnPrefabComponentDestroy,
                                                 false, true};
    auto disconnect = [this](const SceneHooks::ListenerRow& row) {
        if (!row.KeptToEnd)
            row.Signal(m_Registry).Disconnect(row.Function, this);
    };
    disconnect(prefabRow);
    for (const SceneHooks::ListenerRow& row : SceneHooks::GetListenerRows())
        disconnect(row);
}

void Scene::OnPrefabComponentDestroy(Scene* scene, Registry&, EntityHandle handle)
{
    Entity entity(handle, scene);
    const AssetHandle prefab = entity.GetComponent<PrefabComponent>().Prefab;
    scene->m_PrefabManager->RemoveInstance(prefab, entity.GetComponent<IDComponent>().ID);
}

} // namespace Tovin
