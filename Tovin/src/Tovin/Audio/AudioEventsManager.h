#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Tovin/Audio/EventRegistry.h"

namespace Tovin {

class MiniAudioEngine;

namespace Audio {

    // What StopEvent, PauseEvent and ResumeEvent ask of every voice of one playing event.
    enum class EActionTypeOnPlayingEvent : uint32_t { Stop = 0, Pause = 1, Resume = 2, Break = 3, ReleaseEnvelope = 4 };

    // The value's name in messages; empty for values outside the enumeration.
    const char* ActionTypeOnPlayingEventName(EActionTypeOnPlayingEvent action);

    // The engine's operations on voices that trigger actions use, in the engine's order. A target is the
    // action's sound config; the object is the event's game object.
    struct AudioActionHandlers {
        std::function<int32_t(UUID object, EventID event, const Ref<SoundConfig>& target)> PlayOnObject; // source or -1
        std::function<bool(UUID object, const Ref<SoundConfig>& target)> PauseOnObject;
        std::function<void(const Ref<SoundConfig>& target)> PauseEverywhere;
        std::function<bool(UUID object, const Ref<SoundConfig>& target)> ResumeOnObject;
        std::function<bool(const Ref<SoundConfig>& target)> ResumeEverywhere;
        std::function<bool(UUID object, const Ref<SoundConfig>& target)> StopOnObject;
        std::function<void(const Ref<SoundConfig>& target)> StopEverywhere;
        std::function<void(UUID object)> StopAllOnObject;
        std::function<void()> StopAllEverywhere;
        std::function<void(UUID object)> PauseAllOnObject;
        std::function<void()> PauseAllEverywhere;
        std::function<bool(UUID object)> ResumeAllOnObject;
        std::function<bool()> ResumeAllEverywhere;
        std::function<void(EActionTypeOnPlayingEvent action, const std::vector<uint32_t>& sources)> ActOnPlayingEvent;
    };

    using EventFinishedHandler = std::function<void(EventID event, UUID object)>;

    // Turns posted triggers into playing events and runs their actions through the engine's handlers. The
    // handlers are installed once, before the first trigger is posted. CreateEvent and
    // ExecuteActionOnPlayingEvent run on any thread; everything else on the audio thread.
    class AudioEventsManager {
    public:
        explicit AudioEventsManager(MiniAudioEngine* engine = nullptr) : m_Engine(engine) {}

        void SetEventFinishedHandler(EventFinishedHandler handler) { m_EventFinished = std::move(handler); }
        void SetActionHandlers(AudioActionHandlers handlers) { m_Handlers = std::move(handlers); }

        // Registers an info that holds a command and writes its new ID into it; 0 otherwise.
        EventID CreateEvent(EventInfo& info);
        // Queues an info that holds a trigger for the next Update.
        void QueueEvent(const EventInfo& info);
        // Processes every entry queued before the call once; an entry whose Resume or ResumeAll failed is
        // queued again for the next Update.
        void Update();
        // False when a Resume or ResumeAll failed: the actions after it wait for the next pass.
        bool ProcessTriggerEvent(EventInfo& info);
        // A voice of the event ended; the event ends with its last voice once its actions are done.
        void OnSourceFinished(EventID event, uint32_t source);
        // Applies the action to every voice of the event, on the audio thread. False, with a console warning,
        // when the event plays nothing.
        bool ExecuteActionOnPlayingEvent(EventID event, EActionTypeOnPlayingEvent action);

        EventRegistry& GetRegistry() { return m_Registry; }
        size_t GetQueuedCount() const { return m_Queue.size(); }

    private:
        void FinishEvent(const EventInfo& info);

        MiniAudioEngine* m_Engine; // the owner, not owned
        std::vector<EventInfo> m_Queue; // in queueing order
        EventRegistry m_Registry;
        EventFinishedHandler m_EventFinished;
        AudioActionHandlers m_Handlers;
    };

} // namespace Audio

} // namespace Tovin
