/*
 * Carries a posted audio event from its registration to its end. CreateEvent gives it an ID and
 * must come before QueueEvent, which stores a copy that needs that ID. Update hands each queued
 * entry to ProcessTriggerEvent, which runs the trigger's actions through the installed handlers
 * and records started voices in m_Registry; OnSourceFinished takes them out again. The Handled
 * marks on the actions carry progress between passes, and copies of an EventInfo share them
 * through its command pointer.
 */
#include "Tovin/Audio/AudioEventsManager.h"

#include <algorithm>

#include "Tovin/Audio/AudioThread.h"
#include "Tovin/Core/Log.h"

namespace Tovin::Audio {

namespace {

    // An entry the engine did not install does nothing and reports the fallback.
    template <typename R, typename... Params, typename... Args>
    R Call(const std::function<R(Params...)>& handler, R fallback, Args&&... args)
    {
        // R is deduced from both the handler and the fallback, so their types must match exactly:
        // -1 for an int32_t result, false for a bool.
        if (!handler)
            return fallback;
        if constexpr (std::is_void_v<R>)
            handler(std::forward<Args>(args)...);
        else
            return handler(std::forward<Args>(args)...);
    }

    // Handlers without a result can only land here, because the overload above would need a
    // parameter of type void.
    template <typename... Params, typename... Args>
    void Call(const std::function<void(Params...)>& handler, Args&&... args)
    {
        if (handler)
            handler(std::forward<Args>(args)...);
    }

    TriggerCommand* TriggerOf(const EventInfo& info)
    {
        return info.Command ? std::get_if<TriggerCommand>(info.Command.get()) : nullptr;
    }

} // namespace

const char* ActionTypeOnPlayingEventName(EActionTypeOnPlayingEvent action)
{
    switch (action) {
    case EActionTypeOnPlayingEvent::Stop: return "Stop";
    case EActionTypeOnPlayingEvent::Pause: return "Pause";
    case EActionTypeOnPlayingEvent::Resume: return "Resume";
    case EActionTypeOnPlayingEvent::Break: return "Break";
    case EActionTypeOnPlayingEvent::ReleaseEnvelope: return "ReleaseEnvelope";
    }
    return "";
}

EventID AudioEventsManager::CreateEvent(EventInfo& info)
{
    if (!info.Command)
        return 0;
    return m_Registry.AddEvent(info);
}

void AudioEventsManager::QueueEvent(const EventInfo& info)
{
    if (TriggerOf(info))
        m_Queue.push_back(info);
}

void AudioEventsManager::Update()
{
    // The events queued before this update, in order; one queued while it runs, or one that must wait,
    // goes behind them for the next update.
    std::vector<EventInfo> pending;
    // Walking m_Queue itself would break when a handler queues an event, since push_back may move
    // the elements. If A waits on a failed Resume and B then queues C, m_Queue ends as A, C for
    // the next Update.
    pending.swap(m_Queue);
    for (EventInfo& entry : pending) {
        if (!ProcessTriggerEvent(entry))
            m_Queue.push_back(std::move(entry));
    }
    pending.clear();
    if (m_Queue.empty())
        m_Queue.swap(pending); // the buffer serves the next queueing
}

bool AudioEventsManager::ProcessTriggerEvent(EventInfo& info)
{
    TriggerCommand* trigger = TriggerOf(info);
    if (!trigger)
        return true;
    bool result = true;
    // The Handled marks are not reset with it. For Play, Resume, Stop with a failing Resume, the
    // first pass starts the voice and does not reach Stop; the next one skips Play, tries Resume
    // again and gets to Stop once that succeeds.
    trigger->Interrupted = false;
    const AudioActionHandlers& h = m_Handlers;
    for (TriggerAction& action : trigger->Actions) {
        if (!action.Target && ActionNeedsTarget(action.Type)) {
            TV_CORE_ERROR_TAG("Audio", "One of the actions of audio trigger ({0}) doesn't have a target assigned!",
                              trigger->DebugName);
            action.Handled = true;
            continue;
        }
        if (trigger->Interrupted)
            break;
        if (action.Handled)
            continue;
        const bool global = action.Context == EActionContext::Global;
        switch (action.Type) {
        case EActionType::Play: {
            const int32_t source = Call(h.PlayOnObject, -1, info.ObjectID, info.ID, action.Target);
            if (source == -1) {
                // Handled stays false while result stays true, so a failed Play does not by itself
                // queue the event again. It gets another try only when a failed Resume sends the
                // event through a further pass.
                TV_CORE_ERROR_TAG("Audio", "Failed to initialize new Voice for audio object");
                break;
            }
            m_Registry.AddSource(info.ID, uint32_t(source));
            action.Handled = true;
            break;
        }
        // A Stop or Pause that finds no voice is logged and still counts as done, unlike a Resume,
        // which is retried.
        case EActionType::Stop:
            if (global)
                Call(h.StopEverywhere, action.Target);
            else if (!Call(h.StopOnObject, false, info.ObjectID, action.Target))
                TV_CORE_ERROR_TAG("Audio", "No Active Sources for object to Stop");
            action.Handled = true;
            break;
        case EActionType::StopAll:
            if (global)
                Call(h.StopAllEverywhere);
            else
                Call(h.StopAllOnObject, info.ObjectID);
            action.Handled = true;
            break;
        case EActionType::Pause:
            if (global)
                Call(h.PauseEverywhere, action.Target);
            else if (!Call(h.PauseOnObject, false, info.ObjectID, action.Target))
                TV_CORE_ERROR_TAG("Audio", "No Active Sources for object to Pause");
            action.Handled = true;
            break;
        case EActionType::PauseAll:
            if (global)
                Call(h.PauseAllEverywhere);
            else
                Call(h.PauseAllOnObject, info.ObjectID);
            action.Handled = true;
            break;
        case EActionType::Resume:
        case EActionType::ResumeAll: {
            bool resumed = false;
            if (action.Type == EActionType::Resume)
                resumed = global ? Call(h.ResumeEverywhere, false, action.Target)
                                 : Call(h.ResumeOnObject, false, info.ObjectID, action.Target);
            else
                resumed = global ? Call(h.ResumeAllEverywhere, false) : Call(h.ResumeAllOnObject, false, info.ObjectID);
            if (resumed) {
                action.Handled = true;
            } else {
                result = false;
                trigger->Interrupted = true;
            }
            break;
        }
        case EActionType::Break:
        case EActionType::Seek:
        case EActionType::SeekAll:
        case EActionType::PostTrigger:
            action.Handled = true;
            break;
        }
    }

    bool othersHandled = true;
    bool anyPlayStarted = false;
    for (const TriggerAction& action : trigger->Actions) {
        if (action.Type == EActionType::Play)
            anyPlayStarted |= action.Handled;
        else
            othersHandled &= action.Handled;
    }
    // Without a Play marked as handled there is no voice whose end would reach OnSourceFinished,
    // so the event is closed here. A trigger with a single Stop ends in this pass, and so does one
    // whose sole action is a Play that failed to start.
    if (othersHandled && !anyPlayStarted)
        FinishEvent(info);
    return result;
}

void AudioEventsManager::OnSourceFinished(EventID event, uint32_t source)
{
    if (!m_Registry.RemoveSource(event, source))
        return;
    const std::optional<EventInfo> info = m_Registry.GetEventInfo(event);
    const TriggerCommand* trigger = info ? TriggerOf(*info) : nullptr;
    if (!trigger)
        return;
    // A Play left unhandled while every other action is done has failed for good: with it the event
    // would never end, and its object would stay playing.
    const bool done = std::all_of(trigger->Actions.begin(), trigger->Actions.end(), [](const TriggerAction& action) {
        return action.Handled || action.Type == EActionType::Play;
    });
    if (done)
        FinishEvent(*info);
}

bool AudioEventsManager::ExecuteActionOnPlayingEvent(EventID event, EActionTypeOnPlayingEvent action)
{
    if (m_Registry.GetNumSources(event) == 0) {
        TV_CONSOLE_LOG_WARN("Audio. Trying to execute action {} on playing event that's not in the active events registry.",
                            ActionTypeOnPlayingEventName(action));
        return false;
    }
    auto job = [this, event, action] {
        // Looked up again when the job runs, as the voices or the whole event may have ended since
        // the check above. A true result therefore means the action was accepted, not that it
        // reached a voice. The job holds a bare this, so the manager has to outlive it.
        if (const std::optional<EventInfo> info = m_Registry.GetEventInfo(event))
            Call(m_Handlers.ActOnPlayingEvent, action, info->Sources);
    };
    // Until the engine gives its own ExecuteOnAudioThread: run at once on the audio thread, else post.
    if (AudioThread::IsAudioThread())
        job();
    else
        AudioThread::AddTask(job, "ExecuteActionOnPlayingEvent");
    return true;
}

void AudioEventsManager::FinishEvent(const EventInfo& info)
{
    // Removed first, so the handler runs with the event already gone from the registry. The info
    // is read again afterwards and so must not live inside the registry; Update passes its own
    // queue entry and OnSourceFinished a local copy.
    m_Registry.RemoveEvent(info.ID);
    Call(m_EventFinished, info.ID, info.ObjectID);
}

} // namespace Tovin::Audio
