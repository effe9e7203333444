/*
 * Turns audio requests into jobs for the audio thread. Triggers, parameter and filter changes,
 * object pauses and listener updates go through Run, which calls the job and then publishes the
 * set of playing objects if it changed. That set is guarded by a mutex and is what
 * IsSoundSourcePlaying reads, so a query doesn't touch the source tables. Triggers, stops and
 * parameter changes run inline when already on the audio thread; position, multiplier, listener
 * and scene-destruct jobs are queued even there. Transforms outlive their job in
 * m_ObjectTransforms, where sounds that start later look them up.
 */
#include "Tovin/Audio/MiniAudioEngine.h"

#include <algorithm>

#include "Tovin/Audio/AudioCommandRegistry.h"
#include "Tovin/Audio/AudioThread.h"
#include "Tovin/Audio/SceneAudio.h"
#include "Tovin/Audio/Sound.h"
#include "Tovin/Audio/SoundObject.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

using Audio::EventID;

void MiniAudioEngine::PostAudioJob(std::function<void()> job, const char* name)
{
    AudioThread::AddTask(std::move(job), name);
}

// Called on the audio thread with alwaysQueue false, the job has finished by the time this
// returns; otherwise it is queued and runs later. A caller that passes false must cope with both,
// and must not hold a lock that the job needs.
void MiniAudioEngine::ExecuteOnAudioThread(bool alwaysQueue, std::function<void()> job, const char* name)
{
    if (!alwaysQueue && AudioThread::IsAudioThread())
        job();
    else
        AudioThread::AddTask(std::move(job), name);
}

void MiniAudioEngine::Run(bool alwaysQueue, const char* name, std::function<void(MiniAudioEngine&)> job)
{
    // The closure holds a raw this, so the engine has to outlive its queued tasks. Publishing
    // comes after the job, so a job that changes several tables just sets m_PlayingChanged and the
    // result is shown once.
    ExecuteOnAudioThread(
        alwaysQueue,
        [this, job = std::move(job)] {
            job(*this);
            PublishPlayingObjects();
        },
        name);
}

void MiniAudioEngine::PublishPlayingObjects()
{
    if (!m_PlayingChanged)
        return;
    m_PlayingChanged = false;
    // An object counts as playing if it has a source record or an unfinished event, so a trigger
    // that has no source yet is already reported. The set drops duplicates: an object with three
    // sources and one event becomes one entry.
    std::unordered_set<UUID> playing;
    for (const ActiveSource& source : m_ActiveSources)
        playing.insert(source.ObjectID);
    for (const auto& [object, events] : m_ObjectEvents)
        playing.insert(object);
    // The new set is built before the lock is taken. The lock is declared after the local set, so
    // it is released first and the old contents are freed without holding up readers.
    std::scoped_lock lock(m_PlayingMutex);
    m_PlayingObjects.swap(playing);
}

// Reads the last published snapshot, so the answer lags behind a trigger until its job has run and
// published.
bool MiniAudioEngine::IsSoundSourcePlaying(UUID object)
{
    if (!s_Instance)
        return false;
    std::scoped_lock lock(s_Instance->m_PlayingMutex);
    return s_Instance->m_PlayingObjects.contains(object);
}

// Checks the request and creates the event on the calling thread, then leaves the queueing to a
// job. Each failure returns 0; a nonzero ID means that the event was created, not that a sound has
// started.
EventID MiniAudioEngine::PostTrigger(Audio::CommandID trigger, UUID entity)
{
    MiniAudioEngine* engine = s_Instance;
    if (!engine)
        return 0;
    if (trigger.ID == 0) {
        TV_CORE_ERROR_TAG("Audio", "PostTrigger with empty triggerCommandID.");
        return 0;
    }
    const Audio::TriggerCommand* command = AudioCommandRegistry::GetTrigger(trigger);
    if (!command) {
        TV_CONSOLE_LOG_ERROR("[Audio] PostTrigger. Audio command with ID {0} does not exist!", trigger.ID);
        return 0;
    }
    if (entity == 0) {
        TV_CORE_ERROR_TAG("Audio", "PostTrigger. Invalid entity ID {0}.", uint64_t(entity));
        return 0;
    }
    Audio::EventInfo info;
    info.TriggerID = trigger;
    info.ObjectID = entity;
    // The event gets its own Command object, so it doesn't depend on the registry's pointer
    // staying valid until the event is processed.
    info.Command = std::make_shared<Audio::Command>(*command);
    const EventID id = engine->m_Events->CreateEvent(info);
    if (id == 0)
        return 0;
    // The entity's transform and multipliers are posted first, so they reach the engine before the trigger.
    SceneAudio::SubmitEntitySourceData(engine->m_SceneContext.Raw(), entity);
    // The job copies info after CreateEvent has run and files info.ID under the object;
    // OnEventFinished later removes that ID. Until then the entry keeps the object in the playing
    // set and stops ReleaseFinishedSources from reporting it as idle.
    engine->Run(false, "Post Trigger", [info](MiniAudioEngine& self) {
        self.m_Events->QueueEvent(info);
        self.m_ObjectEvents[info.ObjectID].push_back(info.ID);
        self.m_PlayingChanged = true;
    });
    return id;
}

bool MiniAudioEngine::PlayAudioEntity(UUID entity)
{
    if (!s_Instance)
        return false;
    Scene* scene = s_Instance->m_SceneContext.Raw();
    Entity found = scene ? scene->TryGetEntityWithUUID(entity) : Entity();
    if (!found.IsValid()) {
        TV_CORE_ERROR_TAG("Audio", "AudioEntity with ID {0} doesn't exist!", uint64_t(entity));
        return false;
    }
    return PostTrigger(Audio::CommandID(GetAudioComponent(found).StartCommandID), entity) != 0;
}

void MiniAudioEngine::PlayOnAwakeEntities()
{
    if (!s_Instance)
        return;
    Ref<Scene> scene = Scene::GetScene(s_Instance->GetSceneID());
    if (!scene)
        return;
    // IDs are gathered first and played after the registry walk, so the scene lookups and
    // submissions made by PlayAudioEntity don't happen inside the view's iteration.
    std::vector<UUID> toPlay;
    scene->GetRegistry().View<AudioComponent>().Each([&](EntityHandle handle, AudioComponent& audio) {
        if (!audio.PlayOnAwake || !scene->IsPlaying() || scene->IsEditorScene())
            return;
        toPlay.push_back(Entity(handle, scene.Raw()).GetUUID());
    });
    for (UUID entity : toPlay)
        PlayAudioEntity(entity);
}

AudioComponent& MiniAudioEngine::GetAudioComponent(Entity entity) { return entity.GetComponent<AudioComponent>(); }

void MiniAudioEngine::StopAll(bool stopNow)
{
    if (!s_Instance)
        return;
    s_Instance->Run(false, "StopAll", [stopNow](MiniAudioEngine& self) {
        // Pending starts are not in m_Active yet, so the loop below would miss them and the next
        // Update would play them.
        self.DropPendingStarts();
        // Stopped slots stay in m_Active here. Update releases them once IsFinished reports true,
        // so this loop doesn't change the list it walks.
        for (Audio::SoundObject* slot : self.m_Active) {
            Audio::ISound* sound = slot->GetSound();
            if (!stopNow)
                sound->Stop();
            else if (dynamic_cast<Audio::Sound*>(sound))
                sound->StopNow(true, true);
        }
    });
}

// Runs fn at once on each source of one event that still has a sound; an event with no registered
// sources gets a warning and nothing else. It reads the slot table without a lock, so call it from
// inside a job.
template <typename Fn>
void MiniAudioEngine::ForEachEventSource(EventID event, Fn&& fn)
{
    Audio::EventRegistry& registry = m_Events->GetRegistry();
    if (registry.GetNumSources(event) == 0) {
        TV_CONSOLE_LOG_WARN("Audio. Trying to set parameter for an event that's not in the active events registry.");
        return;
    }
    // The info is held by value, so the loop walks this copy's sources. An ID past the end of
    // m_Slots, or one whose slot has no sound, is passed over.
    if (const std::optional<Audio::EventInfo> info = registry.GetEventInfo(event))
        for (uint32_t source : info->Sources)
            if (source < m_Slots.size() && m_Slots[source]->GetSound())
                fn(*m_Slots[source]->GetSound());
}

namespace {

// The object's sources through the active-source records.
template <typename Fn>
void ForEachRecordOf(const std::vector<MiniAudioEngine::ActiveSource>& records,
                     const Audio::SourceManager::SlotList& slots, UUID object, Fn&& fn)
{
    // Records are made when a source is initialised, before its sound is played, so this also
    // reaches sounds waiting in m_PendingStarts. SourceID indexes the slots directly, with no
    // range check.
    for (const MiniAudioEngine::ActiveSource& record : records)
        if (record.ObjectID == object && slots[record.SourceID]->GetSound())
            fn(*slots[record.SourceID]->GetSound());
}

} // namespace

// The result is true even with no engine or no matching source, and a queued job may not have run
// yet, so it tells nothing about the outcome.
bool MiniAudioEngine::PauseActiveSoundSource(UUID object)
{
    if (s_Instance)
        s_Instance->Run(false, "PauseSound", [object](MiniAudioEngine& self) {
            ForEachRecordOf(self.m_ActiveSources, self.m_Slots, object, [](Audio::ISound& sound) { sound.Pause(); });
        });
    return true;
}

bool MiniAudioEngine::ResumeActiveSoundSource(UUID object)
{
    if (s_Instance)
        s_Instance->Run(false, "PauseSound", [object](MiniAudioEngine& self) {
            ForEachRecordOf(self.m_ActiveSources, self.m_Slots, object, [](Audio::ISound& sound) {
                // Play is called only on a sound that is fully paused, so a resume doesn't start
                // one that is stopping or has not begun.
                if (sound.GetPlayState() == Audio::ESoundPlayState::Paused)
                    sound.Play();
            });
        });
    return true;
}

bool MiniAudioEngine::StopActiveSoundSource(UUID object)
{
    if (s_Instance)
        s_Instance->Run(false, "StopSound", [object](MiniAudioEngine& self) {
            ForEachRecordOf(self.m_ActiveSources, self.m_Slots, object, [](Audio::ISound& sound) { sound.Stop(); });
        });
    return true;
}

// Event actions go straight to the event manager and not through Run. The result is the manager's
// answer, or false without an engine.
bool MiniAudioEngine::StopEvent(EventID event)
{
    return s_Instance
        && s_Instance->m_Events->ExecuteActionOnPlayingEvent(event, Audio::EActionTypeOnPlayingEvent::Stop);
}

bool MiniAudioEngine::PauseEvent(EventID event)
{
    return s_Instance
        && s_Instance->m_Events->ExecuteActionOnPlayingEvent(event, Audio::EActionTypeOnPlayingEvent::Pause);
}

bool MiniAudioEngine::ResumeEvent(EventID event)
{
    return s_Instance
        && s_Instance->m_Events->ExecuteActionOnPlayingEvent(event, Audio::EActionTypeOnPlayingEvent::Resume);
}

namespace {

// Every active source whose slot names the object.
template <typename Fn>
void ForEachActiveOf(const std::vector<Audio::SoundObject*>& active, UUID object, Fn&& fn)
{
    // Covers sources that Update has already started, matched by the slot's ObjectID; sounds still
    // in m_PendingStarts are not visited.
    for (Audio::SoundObject* slot : active)
        if (slot->ObjectID == object)
            fn(*slot->GetSound());
}

} // namespace

// The outer lambda copies its arguments because the job may run after this method has returned.
// The inner one can capture by reference, since it is called before the job ends. The int and bool
// forms work the same way and keep the value's own type up to SetParameter.
void MiniAudioEngine::SetParameterFloat(Audio::CommandID parameter, UUID object, float value)
{
    if (s_Instance)
        s_Instance->Run(false, "Set Sound Parameter", [=](MiniAudioEngine& self) {
            ForEachActiveOf(self.m_Active, object,
                            [&](Audio::ISound& sound) { sound.SetParameter(parameter.ID, value); });
        });
}

void MiniAudioEngine::SetParameterInt(Audio::CommandID parameter, UUID object, int32_t value)
{
    if (s_Instance)
        s_Instance->Run(false, "Set Sound Parameter", [=](MiniAudioEngine& self) {
            ForEachActiveOf(self.m_Active, object,
                            [&](Audio::ISound& sound) { sound.SetParameter(parameter.ID, value); });
        });
}

void MiniAudioEngine::SetParameterBool(Audio::CommandID parameter, UUID object, bool value)
{
    if (s_Instance)
        s_Instance->Run(false, "Set Sound Parameter", [=](MiniAudioEngine& self) {
            ForEachActiveOf(self.m_Active, object,
                            [&](Audio::ISound& sound) { sound.SetParameter(parameter.ID, value); });
        });
}

void MiniAudioEngine::SetLowPassFilterValueObj(UUID object, float value)
{
    if (s_Instance)
        s_Instance->Run(false, "Set Low Pass Filter", [=](MiniAudioEngine& self) {
            ForEachActiveOf(self.m_Active, object, [&](Audio::ISound& sound) { sound.SetLowPassFilter(value); });
        });
}

// Aimed at one event instead of an object: if an object has sounds from two events, just the
// sources of this event change.
void MiniAudioEngine::SetParameterFloatOnEvent(Audio::CommandID parameter, EventID event, float value)
{
    if (s_Instance)
        s_Instance->Run(false, "Set Sound Parameter", [=](MiniAudioEngine& self) {
            self.ForEachEventSource(event, [&](Audio::ISound& sound) { sound.SetParameter(parameter.ID, value); });
        });
}

void MiniAudioEngine::SetParameterIntOnEvent(Audio::CommandID parameter, EventID event, int32_t value)
{
    if (s_Instance)
        s_Instance->Run(false, "Set Sound Parameter", [=](MiniAudioEngine& self) {
            self.ForEachEventSource(event, [&](Audio::ISound& sound) { sound.SetParameter(parameter.ID, value); });
        });
}

void MiniAudioEngine::SetParameterBoolOnEvent(Audio::CommandID parameter, EventID event, bool value)
{
    if (s_Instance)
        s_Instance->Run(false, "Set Sound Parameter", [=](MiniAudioEngine& self) {
            self.ForEachEventSource(event, [&](Audio::ISound& sound) { sound.SetParameter(parameter.ID, value); });
        });
}

void MiniAudioEngine::SetLowPassFilterValue(EventID event, float value)
{
    if (s_Instance)
        s_Instance->Run(false, "Set Low Pass Filter", [=](MiniAudioEngine& self) {
            self.ForEachEventSource(event, [&](Audio::ISound& sound) { sound.SetLowPassFilter(value); });
        });
}

void MiniAudioEngine::SetHighPassFilterValue(EventID event, float value)
{
    if (s_Instance)
        s_Instance->Run(false, "Set High Pass Filter", [=](MiniAudioEngine& self) {
            self.ForEachEventSource(event, [&](Audio::ISound& sound) { sound.SetHighPassFilter(value); });
        });
}

void MiniAudioEngine::SubmitSourcePositionalData(std::vector<SoundSourcePositionUpdate>&& updates)
{
    // The lambda is mutable because ApplyPositionalData takes the captured vector by non-const
    // reference.
    if (s_Instance)
        s_Instance->Run(true, "Update Positional Data", [updates = std::move(updates)](MiniAudioEngine& self) mutable {
            self.ApplyPositionalData(updates);
        });
}

// Stores the newest transform of each object, then hands it to the spatializer once per active
// source. An object without a source keeps its entry, which InitializeSource reads when a sound
// starts later.
void MiniAudioEngine::ApplyPositionalData(std::vector<SoundSourcePositionUpdate>& updates)
{
    m_PendingPositions.insert(m_PendingPositions.end(), updates.begin(), updates.end());
    std::unordered_map<UUID, const ObjectTransform*> updated;
    for (const SoundSourcePositionUpdate& update : m_PendingPositions) {
        ObjectTransform& transform = m_ObjectTransforms[update.ObjectID];
        transform = { update.Position, update.Velocity };
        // A later update overwrites an earlier one: with x = 1 and then x = 2 for the same object,
        // each of its sources gets one call with 2. The pointer refers into m_ObjectTransforms, so
        // that container must keep its entries in place while further ones are inserted.
        updated[update.ObjectID] = &transform;
    }
    m_PendingPositions.clear();
    if (updated.empty())
        return;
    for (const ActiveSource& source : m_ActiveSources) {
        const auto found = updated.find(source.ObjectID);
        if (found != updated.end())
            m_Sources->GetSpatializer().UpdateSourcePosition(int32_t(source.SourceID), found->second->Position,
                                                             found->second->Velocity);
    }
}

void MiniAudioEngine::SubmitSourceParametersData(std::vector<SoundSourceParametersUpdate>&& updates)
{
    if (s_Instance)
        s_Instance->Run(true, "Update Parameters Data", [updates = std::move(updates)](MiniAudioEngine& self) mutable {
            self.ApplyParametersData(updates);
        });
}

void MiniAudioEngine::ApplyParametersData(std::vector<SoundSourceParametersUpdate>& updates)
{
    m_PendingParameters.insert(m_PendingParameters.end(), updates.begin(), updates.end());
    // Multipliers are kept per source slot, not per object: an update with pitch 1.5 for an object
    // playing on slots 2 and 5 writes both entries. If one object has several updates, the last
    // wins.
    for (const SoundSourceParametersUpdate& update : m_PendingParameters)
        for (const ActiveSource& source : m_ActiveSources)
            if (source.ObjectID == update.ObjectID)
                m_Multipliers[source.SourceID] = { update.Pitch, update.Volume };
    m_PendingParameters.clear();
    // Volume and pitch are set again on the active sources that have a sound, updated or not, from
    // the values held for their slots.
    for (const ActiveSource& source : m_ActiveSources) {
        Audio::ISound* sound = m_Slots[source.SourceID]->GetSound();
        if (!sound)
            continue;
        sound->SetVolume(m_Multipliers[source.SourceID].Volume);
        sound->SetPitch(m_Multipliers[source.SourceID].Pitch);
    }
}

void MiniAudioEngine::UpdateListenerPosition(const JPL::Position& position)
{
    if (s_Instance)
        s_Instance->Run(true, "Update Listener Transform", [position](MiniAudioEngine& self) {
            // Storing the value and raising the flag is enough here: Update passes position and
            // velocity to the spatializer in one call, however many changes came in between.
            self.m_ListenerPosition = position;
            self.m_ListenerDirty = true;
        });
}

void MiniAudioEngine::UpdateListenerVelocity(const glm::vec3& velocity)
{
    if (s_Instance)
        s_Instance->Run(true, "Update Listener Velocity", [velocity](MiniAudioEngine& self) {
            self.m_ListenerVelocity = velocity;
            self.m_ListenerDirty = true;
        });
}

void MiniAudioEngine::UpdateListenerConeAttenuation(float innerAngle, float outerAngle, float outerGain)
{
    if (s_Instance)
        s_Instance->Run(true, "Update Listener Parameters", [=](MiniAudioEngine& self) {
            self.m_ListenerInnerAngle = innerAngle;
            self.m_ListenerOuterAngle = outerAngle;
            self.m_ListenerOuterGain = outerGain;
            self.m_ListenerDirty = true;
        });
}

// Empties the records without taking slots out of m_Active, so ReleaseSlot has to cope with a
// missing record afterwards. Raising the flag makes Run publish the smaller set.
void MiniAudioEngine::ClearObjectTables()
{
    m_ObjectTransforms.clear();
    m_ActiveSources.clear();
    m_Sources->ClearSourceTables();
    m_PlayingChanged = true;
}

void MiniAudioEngine::OnSceneDestruct(UUID)
{
    if (s_Instance)
        s_Instance->Run(true, "UKNOWN", [](MiniAudioEngine& self) { self.ClearObjectTables(); });
}

void MiniAudioEngine::SetSceneContext(const Ref<Scene>& scene)
{
    MiniAudioEngine* engine = s_Instance;
    if (!engine)
        return;
    // The stop is requested before the tables are cleared. Both may still be waiting in the queue
    // when the context is swapped below, on the calling thread.
    StopAll(false);
    OnSceneDestruct(engine->GetSceneID());
    if (scene.Raw() != engine->m_SceneContext.Raw())
        engine->m_SceneContext = scene;
    // The ID is stored atomically because GetSceneID() is also called while sources are being set
    // up, which need not be on this thread. With a null scene it keeps its last value.
    if (scene)
        engine->m_SceneID.store(uint64_t(scene->GetUUID()), std::memory_order_release);
}

Ref<Scene> MiniAudioEngine::GetSceneContext() { return s_Instance ? s_Instance->m_SceneContext : nullptr; }

} // namespace Tovin
