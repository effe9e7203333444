/*
 * Starts, updates and stops a scene's play session. Start bakes the MuJoCo instances, then brings
 * up physics, audio and scripts between a pre-start and a post-start event; stop takes scripts,
 * audio and physics down between the matching stop events. The 3D physics world lives in a
 * component on the scene entity, and updates go through the time manager.
 */
#include <algorithm>

#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Audio/SceneAudio.h"
#include "Tovin/Core/ApplicationSink.h"
#include "Tovin/Core/ExternalActionGate.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Recording/SceneRecording.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneEvent.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Script/SceneScripts.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

namespace {

// To the application when there is one; dropped otherwise. The event holds the scene until it returns.
template <typename T>
void DispatchSceneEvent(Scene* scene)
{
    const ApplicationSink* sink = ApplicationSink::Get();
    if (!sink)
        return;
    T event{Ref<Scene>(scene)};
    sink->Dispatch(event);
}

} // namespace

void Scene::OnRuntimeStart()
{
    TV_CORE_INFO_TAG("Scene", "Starting scene {}", m_Name);
    TV_CONSOLE_LOG_WARN("OnRuntimeStart Called");
    BindOnRuntimeStartCallbacks();
    BakeMujocoInstances();
    // Set before the pre-start event, so its listeners already see a playing scene; stop clears
    // both flags before the post-stop event.
    m_IsPlaying = true;
    m_ShouldSimulate = true;
    MiniAudioEngine::SetSceneContext(Ref<Scene>(this));
    DispatchSceneEvent<ScenePreStartEvent>(this);

    OnPhysics2DStart();
    OnPhysicsStart();
    SceneAudio::OnRuntimePlaying(*this);

    ScriptEngine::GetMutable().SetSceneContext(Ref<Scene>(this));
    SceneScripts::CreateInstances(*this);

    // OnPhysicsStart may have created no world, in which case there is nothing to add bodies to.
    if (Ref<PhysicsScene> physics = GetPhysicsScene())
        physics->AddBodiesInBulk(StepContext{});
    DispatchSceneEvent<ScenePostStartEvent>(this);
}

void Scene::OnRuntimeStop()
{
    ExternalActionGate::SetActive(false);
    DispatchSceneEvent<ScenePreStopEvent>(this);
    SceneRecording::OnRuntimeStop(*this);

    // Scripts go first, while the audio and physics they may use are still up.
    SceneScripts::DestroyInstances(*this);

    SceneAudio::OnRuntimeStop();
    OnPhysicsStop();
    OnPhysics2DStop();
    m_IsPlaying = false;
    m_ShouldSimulate = false;
    DispatchSceneEvent<ScenePostStopEvent>(this);
}

void Scene::OnUpdateRuntime(Timestep ts) { m_TimeManager.Update(ts); }

// Without a physics back end (no active project) the scene plays without a physics world.
void Scene::OnPhysicsStart()
{
    if (Ref<PhysicsScene> physics = PhysicsSystem::CreatePhysicsScene(this))
        m_Registry.Emplace<PhysicsSceneComponent>(m_SceneEntity, PhysicsSceneComponent{physics});
}

void Scene::OnPhysicsStop()
{
    PhysicsSceneComponent* component = m_Registry.TryGet<PhysicsSceneComponent>(m_SceneEntity);
    // No component means that start made no physics world, or that an earlier stop already removed
    // it.
    if (!component)
        return;
    // Other Ref holders can outlive the component, so the world is torn down explicitly here
    // rather than when the last reference goes.
    if (component->PhysicsScene)
        component->PhysicsScene->Destroy();
    component->PhysicsScene = nullptr;
    m_Registry.Remove<PhysicsSceneComponent>(m_SceneEntity);
}


} // namespace Tovin
