/*
 * Runs the life of a voice, from taking a source slot to giving it back. A play action reaches
 * StartSourceForObject, which sets up a slot and parks it in m_PendingStarts; the next Update
 * plays it and moves it to m_Active, and ReleaseFinishedSources returns it once its sound is
 * finished. When no slot is free, StealSource ends a running voice to make room. The handlers from
 * MakeActionHandlers connect event actions to these steps. The slot lists are changed without a
 * lock, so this work has to stay on one thread.
 */
#include "Tovin/Audio/MiniAudioEngine.h"

#include <algorithm>

#include "Tovin/Audio/SceneAudio.h"
#include "Tovin/Audio/SoundObject.h"
#include "Tovin/Core/Log.h"

namespace Tovin {

using Audio::EventID;
using Audio::ISound;
using Audio::SoundObject;

Audio::SoundObject* MiniAudioEngine::InitializeSource(UUID object, EventID event, const Ref<SoundConfig>& config)
{
    uint32_t id = 0;
    // A full pool gets one steal and one retry; if that fails too, the caller receives null and
    // the sound is not started.
    if (!m_Sources->GetFreeSourceId(id)) {
        StealSource();
        if (!m_Sources->GetFreeSourceId(id))
            return nullptr;
    }
    SoundObject& slot = *m_Slots[id];
    slot.ObjectID = object;
    slot.EventID = event;
    slot.SceneID = GetSceneID();
    // On failure, giving the ID back is enough, because no record or pending start has been added
    // yet.
    if (!m_Sources->InitializeSource(id, config)) {
        TV_CORE_ERROR_TAG("Audio", "Failed to initialize sound source!");
        m_Sources->ReleaseSource(id);
        return nullptr;
    }
    slot.Config = config;
    // The record exists from here on, before the sound is played, so the object already counts as
    // playing while its start is pending.
    m_ActiveSources.push_back({ id, object, event });
    m_PlayingChanged = true;
    // A transform submitted before the object had any source is found here. Without one, the
    // warning appears once per object, since insert reports false for an ID it already holds.
    const auto transform = m_ObjectTransforms.find(object);
    if (transform != m_ObjectTransforms.end()) {
        m_Sources->GetSpatializer().UpdateSourcePosition(int32_t(id), transform->second.Position,
                                                         transform->second.Velocity);
    } else {
        // Without a submitted transform the source would start from an undefined place.
        if (m_WarnedWithoutPosition.insert(object).second)
            TV_CORE_WARN_TAG("Audio", "Audio object {} has no position yet; its sound starts at the listener",
                             uint64_t(object));
        m_Sources->GetSpatializer().UpdateSourcePosition(int32_t(id), m_ListenerPosition, m_ListenerVelocity);
    }
    return &slot;
}

// Returns the slot index, or -1 if no source could be set up. Play is left to Update, which
// handles pending starts before the event queue, so a start made by a queued event is heard from
// the following Update.
int32_t MiniAudioEngine::StartSourceForObject(UUID object, EventID event, const Ref<SoundConfig>& config)
{
    SoundObject* slot = InitializeSource(object, event, config);
    if (!slot)
        return -1;
    m_PendingStarts.push_back(slot);
    return slot->SlotIndex;
}

// Picks a stopping voice first, then an ordinary one, and a looping one last; within a group the
// lowest priority goes. With two ordinary voices of equal priority, 30 and 80 percent played, the
// second is taken, but a stopping voice of higher priority would go before either. This changes
// m_Active, so it must not be called from a loop over that list.
Audio::SoundObject* MiniAudioEngine::StealSource()
{
    SoundObject* stopping = nullptr;
    SoundObject* looping = nullptr;
    SoundObject* ordinary = nullptr;
    for (SoundObject* slot : m_Active) {
        const ISound& sound = *slot->GetSound();
        const float priority = sound.GetPriority();
        if (sound.IsStopping()) {
            if (!stopping || priority < stopping->GetSound()->GetPriority())
                stopping = slot;
        } else if (sound.IsLooping()) {
            if (!looping || priority < looping->GetSound()->GetPriority())
                looping = slot;
        } else if (!ordinary) {
            ordinary = slot;
        } else {
            const float best = ordinary->GetSound()->GetPriority();
            if (priority < best
                || (priority == best && sound.GetPlaybackPercentage() > ordinary->GetSound()->GetPlaybackPercentage()))
                ordinary = slot;
        }
    }
    SoundObject* victim = stopping ? stopping : ordinary ? ordinary : looping;
    if (!victim)
        return nullptr;
    // The sound must be stopped before the release below, which collects only voices that report
    // IsFinished.
    victim->GetSound()->StopNow(true, true);
    std::erase(m_PendingStarts, victim);
    ReleaseFinishedSources();
    return victim;
}

// Undoes InitializeSource for one slot. It leaves m_Active and m_PendingStarts alone, so the
// caller removes the slot from them first.
void MiniAudioEngine::ReleaseSlot(SoundObject& slot)
{
    const uint32_t id = uint32_t(slot.SlotIndex);
    const auto record = std::find_if(m_ActiveSources.begin(), m_ActiveSources.end(),
                                     [id](const ActiveSource& source) { return source.SourceID == id; });
    // The record may already be gone, because ClearObjectTables empties the list while slots are
    // still active.
    if (record != m_ActiveSources.end())
        m_ActiveSources.erase(record);
    // The event is told while the slot still carries its EventID; after ReleaseSource the slot can
    // be handed out again.
    m_Events->OnSourceFinished(slot.EventID, id);
    m_Sources->ReleaseSource(id);
    m_PlayingChanged = true;
}

void MiniAudioEngine::DropPendingStarts()
{
    // A dropped start is never played: its slot would stay taken for ever.
    std::vector<SoundObject*> dropped;
    // Swapping empties the member list first, so the loop walks a local copy that nothing called
    // during the release can change.
    dropped.swap(m_PendingStarts);
    for (SoundObject* slot : dropped) {
        slot->GetSound()->StopNow(true, true);
        ReleaseSlot(*slot);
    }
}

void MiniAudioEngine::ReleaseFinishedSources(bool scanActive)
{
    if (scanActive) {
        // Finished slots are gathered before any is erased, since erasing from m_Active inside the
        // loop over it would invalidate the iteration.
        std::vector<SoundObject*> finished;
        for (SoundObject* slot : m_Active)
            if (slot->GetSound()->IsFinished())
                finished.push_back(slot);
        for (SoundObject* slot : finished) {
            std::erase(m_Active, slot);
            ReleaseSlot(*slot);
        }
    }

    // This part runs even when scanActive is false. An object is idle when it has a transform but
    // neither a source nor an unfinished event; the event check protects objects whose sound has
    // yet to start.
    std::vector<UUID> idle;
    for (const auto& [object, transform] : m_ObjectTransforms) {
        const bool hasSource = std::any_of(m_ActiveSources.begin(), m_ActiveSources.end(),
                                           [object](const ActiveSource& source) { return source.ObjectID == object; });
        if (!hasSource && !m_ObjectEvents.contains(object))
            idle.push_back(object);
    }
    if (!idle.empty())
        SceneAudio::GetFinishedObjectQueue().enqueue_bulk(idle.begin(), idle.size());

    // With nothing active or pending, leftover records belong to no voice and would keep their
    // objects in the playing set.
    if (m_Active.empty() && m_PendingStarts.empty() && !m_ActiveSources.empty()) {
        m_ActiveSources.clear();
        m_PlayingChanged = true;
    }
}

void MiniAudioEngine::OnEventFinished(EventID event, UUID object)
{
    const auto entry = m_ObjectEvents.find(object);
    if (entry == m_ObjectEvents.end())
        return;
    std::vector<EventID>& events = entry->second;
    const auto found = std::find(events.begin(), events.end(), event);
    if (found != events.end())
        events.erase(found);
    // The key is removed with its last event because other code tests only whether the key exists.
    // For events 4 and 9, finishing 4 leaves the entry and finishing 9 erases it.
    if (events.empty())
        m_ObjectEvents.erase(entry);
    m_PlayingChanged = true;
}

// Object 0 and a null config each match everything; 0 is free for this because PostTrigger refuses
// it as an entity. Configs are compared by pointer, so two with equal contents are different. The
// result tells whether a voice matched, not whether fn changed it.
template <typename Fn>
bool MiniAudioEngine::ForEachActive(UUID object, const SoundConfig* config, Fn&& fn)
{
    bool matched = false;
    for (SoundObject* slot : m_Active) {
        if ((object != 0 && slot->ObjectID != object) || (config && slot->Config.Raw() != config))
            continue;
        matched = true;
        fn(*slot->GetSound());
    }
    return matched;
}

// Returns false if a matching voice is still pausing, as it can't be resumed yet. With one paused
// and one pausing voice, the first plays and the result is false; a later call can resume the
// second. No match gives true.
bool MiniAudioEngine::ResumeMatching(UUID object, const SoundConfig* config)
{
    bool result = true;
    ForEachActive(object, config, [&](ISound& sound) {
        if (sound.GetPlayState() == Audio::ESoundPlayState::Paused)
            sound.Play();
        else if (sound.GetPlayState() == Audio::ESoundPlayState::Pausing)
            result = false;
    });
    return result;
}

// The handlers capture this, so they must not be called after the engine is gone. The local pause
// and stop lambdas are captured by copy because they end with this method.
Audio::AudioActionHandlers MiniAudioEngine::MakeActionHandlers()
{
    using Target = const Ref<SoundConfig>&;
    auto pause = [](ISound& sound) { sound.Pause(); };
    auto stop = [](ISound& sound) { sound.Stop(); };
    Audio::AudioActionHandlers h;
    h.PlayOnObject = [this](UUID object, EventID event, Target target) {
        return StartSourceForObject(object, event, target);
    };
    h.PauseOnObject = [this, pause](UUID object, Target target) { return ForEachActive(object, target.Raw(), pause); };
    h.PauseEverywhere = [this, pause](Target target) { ForEachActive(0, target.Raw(), pause); };
    h.ResumeOnObject = [this](UUID object, Target target) { return ResumeMatching(object, target.Raw()); };
    h.ResumeEverywhere = [this](Target target) { return ResumeMatching(0, target.Raw()); };
    h.StopOnObject = [this, stop](UUID object, Target target) { return ForEachActive(object, target.Raw(), stop); };
    h.StopEverywhere = [this, stop](Target target) { ForEachActive(0, target.Raw(), stop); };
    h.StopAllOnObject = [this, stop](UUID object) { ForEachActive(object, nullptr, stop); };
    h.StopAllEverywhere = [this, stop] {
        DropPendingStarts();
        ForEachActive(0, nullptr, stop);
    };
    h.PauseAllOnObject = [this, pause](UUID object) { ForEachActive(object, nullptr, pause); };
    h.PauseAllEverywhere = [this, pause] {
        // Pending starts are discarded, not paused, so ResumeAllEverywhere doesn't bring them
        // back.
        DropPendingStarts();
        ForEachActive(0, nullptr, pause);
    };
    h.ResumeAllOnObject = [this](UUID object) { return ResumeMatching(object, nullptr); };
    h.ResumeAllEverywhere = [this] { return ResumeMatching(0, nullptr); };
    h.ActOnPlayingEvent = [this](Audio::EActionTypeOnPlayingEvent action, const std::vector<uint32_t>& sources) {
        for (uint32_t id : sources) {
            // The IDs come from the event's own list, so the range and the sound are checked
            // before use.
            ISound* sound = id < m_Slots.size() ? m_Slots[id]->GetSound() : nullptr;
            if (!sound)
                continue;
            switch (action) {
            case Audio::EActionTypeOnPlayingEvent::Stop: sound->Stop(); break;
            case Audio::EActionTypeOnPlayingEvent::Pause: sound->Pause(); break;
            case Audio::EActionTypeOnPlayingEvent::Resume:
                if (sound->GetPlayState() == Audio::ESoundPlayState::Paused)
                    sound->Play();
                break;
            default: break;
            }
        }
    };
    return h;
}

// The order matters: pending voices start before the sounds are updated, and events run after the
// loop over m_Active because a play action may steal a voice and shrink that list.
void MiniAudioEngine::Update(Timestep timestep)
{
    if (!m_Initialized)
        return;
    if (m_ListenerDirty) {
        m_ListenerDirty = false;
        // The graph layer has no listener of its own: the spatializer is the one that places sources.
        m_Sources->GetSpatializer().UpdateListener(m_ListenerPosition, m_ListenerVelocity);
    }
    for (SoundObject* slot : m_PendingStarts) {
        slot->GetSound()->Play();
        m_Active.push_back(slot);
    }
    m_PendingStarts.clear();
    bool finished = false;
    for (SoundObject* slot : m_Active) {
        ISound* sound = slot->GetSound();
        sound->Update(timestep.GetSeconds());
        finished |= sound->IsFinished();
    }
    // An event may stop a voice outright, so a processed queue asks for the full scan too.
    if (m_Events->GetQueuedCount() != 0) {
        m_Events->Update();
        finished = true;
    }
    m_Sources->GetSpatializer().Update();
    ReleaseFinishedSources(finished);
    // Update doesn't go through Run, so it has to publish the playing set itself.
    PublishPlayingObjects();
}

} // namespace Tovin
