/*
 * Forwards the script-facing audio calls to MiniAudioEngine. Commands are first looked up in the
 * trigger registry and the entity setters first refuse id 0, while the play, pause, resume and
 * stop calls pass straight through and return the engine's answer. Preloading and unloading are
 * wrapped in jobs, so the resource manager is used from the job and not directly by the caller.
 */
#include "Tovin/Audio/AudioPlayback.h"

#include "Tovin/Audio/AudioCommandRegistry.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Audio/ResourceManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

bool TriggerExists(Audio::CommandID command)
{
    return AudioCommandRegistry::DoesCommandExist(AudioCommandRegistry::Trigger, command);
}

bool ValidEntity(UUID entity)
{
    // Only id 0 is caught here; an id that no entity has still passes and is left to the engine.
    if (entity != 0)
        return true;
    TV_CORE_ERROR_TAG("Audio", "Invalid Entity ID {0}!", uint64_t(entity));
    return false;
}

} // namespace

Audio::EventID AudioPlayback::PostEvent(Audio::CommandID command, UUID object)
{
    // The object is not tested here, so a direct call with id 0 reaches the engine;
    // PostEventFromAudioComponent is the entry that refuses it.
    if (!TriggerExists(command)) {
        TV_CORE_ERROR("Audio command with ID {0} does not exist!", command.ID);
        return 0;
    }
    return MiniAudioEngine::PostTrigger(command, object);
}

Audio::EventID AudioPlayback::PostEventFromAudioComponent(Audio::CommandID command, UUID entity)
{
    if (!ValidEntity(entity))
        return 0;
    return PostEvent(command, entity);
}

Audio::EventID AudioPlayback::PostEventAtLocation(Audio::CommandID command, const glm::vec3& location,
                                                  const glm::vec3& rotation, const glm::vec3& scale)
{
    // This test and the scene test both come before the entity is created, so a refused call
    // leaves nothing behind in the scene.
    if (!TriggerExists(command))
        return 0;
    Ref<Scene> scene = MiniAudioEngine::GetSceneContext();
    if (!scene) {
        TV_CORE_ERROR_TAG("Audio", "AudioPlayback::PostEventAtLocation: no scene is running");
        return 0;
    }
    Entity entity = scene->CreateEntity("Ambient Sound");
    // The component and the transform are filled in before the trigger is posted, so the engine is
    // handed the id of an entity that already has its place.
    entity.AddComponent<AudioComponent>().AutoDestroy = true;
    TransformComponent& transform = entity.GetComponent<TransformComponent>();
    transform.Translation = location;
    transform.SetRotationEuler(rotation);
    transform.Scale = scale;
    return MiniAudioEngine::PostTrigger(command, entity.GetUUID());
}

bool AudioPlayback::Play(UUID entity) { return MiniAudioEngine::PlayAudioEntity(entity); }
bool AudioPlayback::IsPlaying(UUID entity) { return MiniAudioEngine::IsSoundSourcePlaying(entity); }
bool AudioPlayback::Pause(UUID entity) { return MiniAudioEngine::PauseActiveSoundSource(entity); }
bool AudioPlayback::Resume(UUID entity) { return MiniAudioEngine::ResumeActiveSoundSource(entity); }
bool AudioPlayback::Stop(UUID entity) { return MiniAudioEngine::StopActiveSoundSource(entity); }
bool AudioPlayback::PauseEvent(Audio::EventID event) { return MiniAudioEngine::PauseEvent(event); }
bool AudioPlayback::ResumeEvent(Audio::EventID event) { return MiniAudioEngine::ResumeEvent(event); }
bool AudioPlayback::StopEvent(Audio::EventID event) { return MiniAudioEngine::StopEvent(event); }

void AudioPlayback::SetParameterBoolForEntity(Audio::CommandID parameter, UUID entity, bool value)
{
    // A refused id has been logged by ValidEntity, and the caller gets no result to check.
    if (ValidEntity(entity))
        MiniAudioEngine::SetParameterBool(parameter, entity, value);
}

void AudioPlayback::SetParameterFloatForEntity(Audio::CommandID parameter, UUID entity, float value)
{
    if (ValidEntity(entity))
        MiniAudioEngine::SetParameterFloat(parameter, entity, value);
}

void AudioPlayback::SetParameterIntForEntity(Audio::CommandID parameter, UUID entity, int32_t value)
{
    if (ValidEntity(entity))
        MiniAudioEngine::SetParameterInt(parameter, entity, value);
}

void AudioPlayback::SetLowPassFilterValueForEntity(UUID entity, float value)
{
    if (ValidEntity(entity))
        MiniAudioEngine::SetLowPassFilterValueObj(entity, value);
}

void AudioPlayback::PreloadEventSources(Audio::CommandID command)
{
    MiniAudioEngine* engine = MiniAudioEngine::Get();
    // The job may run after this call has returned, so it holds a copy of the command and a plain
    // pointer to the engine, which must stay valid until then. Without an engine the call does
    // nothing and logs nothing.
    if (engine)
        MiniAudioEngine::PostAudioJob([engine, command] { engine->GetResourceManager().PreloadEventSources(command); },
                                      "UKNOWN");
}

void AudioPlayback::UnloadEventSources(Audio::CommandID command)
{
    MiniAudioEngine* engine = MiniAudioEngine::Get();
    // The same lifetime condition holds for the engine pointer as in PreloadEventSources.
    if (engine)
        MiniAudioEngine::PostAudioJob([engine, command] { engine->GetResourceManager().UnloadEventSources(command); },
                                      "UKNOWN");
}

} // namespace Tovin
