#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/vec3.hpp>

#include "Tovin/Audio/AudioEventsManager.h"
#include "Tovin/Audio/Graph/Device.h"
#include "Tovin/Audio/SoundSourceUpdates.h"
#include "Tovin/Audio/SourceManager.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/Timestep.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Math/JPLPosition.h"

namespace YAML {
class Emitter;
class Node;
} // namespace YAML

namespace Tovin {

class Entity;
class Scene;
class SoundBank;
class SoundConfig;
struct AudioComponent;

namespace MiniAudio {
class Engine;
}

namespace Audio {
struct AudioVfs;
class ResourceManager;
class SoundObject;
namespace DSP {
class Reverb;
}
} // namespace Audio

// The process-wide audio engine: one instance between Init and Shutdown, reached through the static calls
// below, which do nothing (and return their default) while there is none. Its state belongs to the audio
// thread: every call that changes it runs its work as a named job there, at once when the caller is the
// audio thread and the call allows it. Main thread for the static calls unless their comment says
// otherwise; the instance's voice operations run on the audio thread.
class MiniAudioEngine {
public:
    static constexpr int32_t SourceCount = 32;

    // Creates the engine, starts the audio thread and posts "InitializeAudioEngine". The device follows
    // TV_AUDIO_DEVICE unless a kind is given (tests use the manual null device).
    static void Init(Audio::Graph::DeviceKind device = Audio::Graph::DeviceKind::FromEnvironment);
    // Uninitializes (when initialised) and deletes the engine.
    static void Shutdown();
    static MiniAudioEngine* Get() { return s_Instance; }

    // Sound-bank entries at least this long (seconds) are streamed instead of preloaded; 30 once the
    // engine is made. Any thread: both calls take the engine's mutex.
    static void SetStreamingThreshold(double seconds);
    static double GetStreamingThreshold();

    // Stops every sound at once, reloads the active project's sound bank and waits for it.
    static void OnProjectLoaded();
    // The loaded sound bank, or null.
    static Ref<SoundBank> GetSoundBank();

    // The job runs in a later tick, also when the caller is the audio thread.
    static void PostAudioJob(std::function<void()> job, const char* name);
    // At once on the audio thread unless alwaysQueue; posted otherwise.
    static void ExecuteOnAudioThread(bool alwaysQueue, std::function<void()> job, const char* name);

    // Registers an event for the trigger on the entity and posts it; its ID, 0 when refused (logged).
    static Audio::EventID PostTrigger(Audio::CommandID trigger, UUID entity);
    // Posts the start command of the entity's AudioComponent; whether an event was posted.
    static bool PlayAudioEntity(UUID entity);
    // Plays every PlayOnAwake entity of the engine's scene while it runs (not in the editor).
    static void PlayOnAwakeEntities();

    // The pending starts are dropped (their slots released); each active source fades out, or with
    // stopNow stops at once when it is a plain sound.
    static void StopAll(bool stopNow);
    // The three return true whether or not the object has a source.
    static bool PauseActiveSoundSource(UUID object);
    static bool ResumeActiveSoundSource(UUID object);
    static bool StopActiveSoundSource(UUID object);
    // False, with the events manager's warning, when the event plays nothing.
    static bool StopEvent(Audio::EventID event);
    static bool PauseEvent(Audio::EventID event);
    static bool ResumeEvent(Audio::EventID event);

    static void SetParameterFloat(Audio::CommandID parameter, UUID object, float value);
    static void SetParameterInt(Audio::CommandID parameter, UUID object, int32_t value);
    static void SetParameterBool(Audio::CommandID parameter, UUID object, bool value);
    static void SetParameterFloatOnEvent(Audio::CommandID parameter, Audio::EventID event, float value);
    static void SetParameterIntOnEvent(Audio::CommandID parameter, Audio::EventID event, int32_t value);
    static void SetParameterBoolOnEvent(Audio::CommandID parameter, Audio::EventID event, bool value);
    static void SetLowPassFilterValue(Audio::EventID event, float value);
    static void SetHighPassFilterValue(Audio::EventID event, float value);
    static void SetLowPassFilterValueObj(UUID object, float value);

    // Always queued, also from the audio thread.
    static void SubmitSourcePositionalData(std::vector<SoundSourcePositionUpdate>&& updates);
    static void SubmitSourceParametersData(std::vector<SoundSourceParametersUpdate>&& updates);
    static void UpdateListenerPosition(const JPL::Position& position);
    static void UpdateListenerVelocity(const glm::vec3& velocity);
    static void UpdateListenerConeAttenuation(float innerAngle, float outerAngle, float outerGain);

    // Clears every object transform and active-source record, whichever scene is named.
    static void OnSceneDestruct(UUID sceneID);
    // Stops every sound (with fade), clears the object tables and makes the scene the engine's scene; a
    // null scene keeps the last scene ID.
    static void SetSceneContext(const Ref<Scene>& scene);
    static Ref<Scene> GetSceneContext();
    // Fatal when the entity has none.
    static AudioComponent& GetAudioComponent(Entity entity);
    // Whether the object has a source or an unfinished event, as the audio thread last published it:
    // true once the trigger's job has run. Any thread.
    static bool IsSoundSourcePlaying(UUID object);

    // The scene file's "SceneAudio" map: the master reverb's parameters when there is one.
    static void SerializeSceneAudio(YAML::Emitter& out);
    // Sets the master reverb from "MasterReverb" when present; a missing key or a value that is not a
    // float throws the YAML library's error after setting the parameters before it.
    static void DeserializeSceneAudio(const YAML::Node& node);

    // The instance. Audio thread from here on unless the comment says otherwise.
    explicit MiniAudioEngine(Audio::Graph::DeviceKind device);
    ~MiniAudioEngine();
    MiniAudioEngine(const MiniAudioEngine&) = delete;
    MiniAudioEngine& operator=(const MiniAudioEngine&) = delete;

    // The first job: brings up the graph engine, the spatializer, the master reverb and the slots. True
    // when initialised (also when it already was).
    bool Initialize();
    // Main thread: stops everything, waits for the audio thread and stops it, releases every resource.
    bool Uninitialize();

    // Initialises a free slot (stealing one when none is free) for the config; null on failure.
    Audio::SoundObject* InitializeSource(UUID object, Audio::EventID event, const Ref<SoundConfig>& config);
    // The Play action: the slot's ID, started by the next update, or -1.
    int32_t StartSourceForObject(UUID object, Audio::EventID event, const Ref<SoundConfig>& config);
    // Stops the stopping, else the ordinary, else the looping source of lowest priority and frees its slot;
    // null when nothing is active.
    Audio::SoundObject* StealSource();
    void ReleaseFinishedSources(bool scanActive = true);
    void OnEventFinished(Audio::EventID event, UUID object);
    // The audio thread's update hook; nothing until initialised.
    void Update(Timestep timestep);

    struct ActiveSource {
        uint32_t SourceID = 0;
        UUID ObjectID = 0;
        Audio::EventID Event = 0;
    };
    struct ObjectTransform {
        JPL::Position Position;
        glm::vec3 Velocity { 0.0f };
    };
    struct SourceMultipliers {
        float Pitch = 1.0f;
        float Volume = 1.0f;
    };

    bool IsInitialized() const { return m_Initialized; }
    MiniAudio::Engine& GetBindingEngine() { return *m_Engine; }
    Audio::ResourceManager& GetResourceManager() { return *m_Resources; }
    Audio::SourceManager& GetSourceManager() { return *m_Sources; }
    Audio::AudioEventsManager& GetEventsManager() { return *m_Events; }
    Audio::DSP::Reverb* GetMasterReverb() const { return m_MasterReverb.get(); }
    Audio::AudioVfs& GetVfs() { return *m_Vfs; }
    const Audio::SourceManager::SlotList& GetSlots() const { return m_Slots; }
    const std::vector<Audio::SoundObject*>& GetActiveList() const { return m_Active; }
    const std::vector<Audio::SoundObject*>& GetPendingStarts() const { return m_PendingStarts; }
    const std::vector<ActiveSource>& GetActiveSources() const { return m_ActiveSources; }
    const std::vector<SourceMultipliers>& GetSourceMultipliers() const { return m_Multipliers; }
    const std::unordered_map<UUID, ObjectTransform>& GetObjectTransforms() const { return m_ObjectTransforms; }
    const std::unordered_map<UUID, std::vector<Audio::EventID>>& GetObjectEvents() const { return m_ObjectEvents; }
    const JPL::Position& GetListenerPosition() const { return m_ListenerPosition; }
    // Any thread.
    UUID GetSceneID() const { return UUID(m_SceneID.load(std::memory_order_acquire)); }

private:
    static void UpdateHook(void* context, Timestep timestep);
    // Main thread, once the instance is published: installs the update hook, starts the audio thread and
    // posts "InitializeAudioEngine".
    void StartAudioThread();
    // Runs the job at once on the audio thread (unless alwaysQueue) or posts it; the set of playing
    // objects is published again after it when it changed.
    void Run(bool alwaysQueue, const char* name, std::function<void(MiniAudioEngine&)> job);
    void PublishPlayingObjects();

    void CreateSlots(int32_t count);
    Audio::AudioActionHandlers MakeActionHandlers();
    // Every active source of the object (or of any object when object is 0) playing config (or anything
    // when config is null), in active-list order.
    template <typename Fn>
    bool ForEachActive(UUID object, const SoundConfig* config, Fn&& fn);
    bool ResumeMatching(UUID object, const SoundConfig* config);
    // Drops the pending starts, releasing each slot at once.
    void DropPendingStarts();
    void ReleaseSlot(Audio::SoundObject& slot);
    template <typename Fn>
    void ForEachEventSource(Audio::EventID event, Fn&& fn);
    void ApplyPositionalData(std::vector<SoundSourcePositionUpdate>& updates);
    void ApplyParametersData(std::vector<SoundSourceParametersUpdate>& updates);
    void ClearObjectTables();

    static MiniAudioEngine* s_Instance;

    std::unique_ptr<MiniAudio::Engine> m_Engine;
    bool m_Initialized = false;
    Audio::Graph::DeviceKind m_Device;
    std::unique_ptr<Audio::DSP::Reverb> m_MasterReverb;
    std::unique_ptr<Audio::ResourceManager> m_Resources;
    std::unique_ptr<Audio::AudioVfs> m_Vfs;
    Audio::SourceManager::SlotList m_Slots; // index = source ID; made by Initialize, never resized after
    std::unique_ptr<Audio::SourceManager> m_Sources;
    std::unique_ptr<Audio::AudioEventsManager> m_Events;

    bool m_ListenerDirty = false;
    glm::vec3 m_ListenerVelocity { 0.0f };
    JPL::Position m_ListenerPosition;
    float m_ListenerInnerAngle = 6.283185f; // 0x40C90FDA, radians
    float m_ListenerOuterAngle = 6.283185f;
    float m_ListenerOuterGain = 0.0f;

    Ref<Scene> m_SceneContext;       // main thread only
    std::atomic<uint64_t> m_SceneID; // written on the main thread, read on the audio thread
    int32_t m_NumSources = 0;

    std::vector<Audio::SoundObject*> m_Active;        // started, in order of start
    std::vector<Audio::SoundObject*> m_PendingStarts; // initialised, started by the next update
    std::vector<SoundSourcePositionUpdate> m_PendingPositions;
    std::vector<SoundSourceParametersUpdate> m_PendingParameters;
    std::vector<SourceMultipliers> m_Multipliers; // per source ID
    std::vector<ActiveSource> m_ActiveSources;    // per initialised source, in order of initialisation
    std::unordered_map<UUID, std::vector<Audio::EventID>> m_ObjectEvents;
    std::unordered_map<UUID, ObjectTransform> m_ObjectTransforms;
    std::unordered_set<UUID> m_WarnedWithoutPosition; // objects told once that they start at the listener

    // The objects with a source or an event, republished by the audio thread after a change.
    bool m_PlayingChanged = false;
    mutable std::mutex m_PlayingMutex;
    std::unordered_set<UUID> m_PlayingObjects;
};

} // namespace Tovin
