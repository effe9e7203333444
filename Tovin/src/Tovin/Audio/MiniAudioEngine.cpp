/*
 * Brings the process-wide audio engine up and down and loads the project's sound bank. Init
 * publishes the instance and starts the audio thread, whose first job, Initialize, creates the
 * graph engine, the master reverb and the source slots. Uninitialize reverses this from the
 * calling thread: it stops the sounds, lets the audio thread catch up, stops it, and only then
 * frees what both threads shared. The binding layer's hooks lead to this instance from Initialize
 * until Shutdown restores the defaults.
 */
#include "Tovin/Audio/MiniAudioEngine.h"

#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "Tovin/Audio/AudioThread.h"
#include "Tovin/Audio/AudioVfs.h"
#include "Tovin/Audio/DSP/Reverb.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"
#include "Tovin/Audio/ResourceManager.h"
#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Audio/SoundObject.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Serialization/StreamReader.h"

namespace Tovin {

MiniAudioEngine* MiniAudioEngine::s_Instance = nullptr;

namespace {

// Guards the threshold alone. The value lives outside the instance, so it can be read and set
// while no engine exists, but constructing an engine puts it back to 30.
std::mutex s_ThresholdMutex;
double s_StreamingThreshold = 30.0;

void* HeapMalloc(size_t size, void*) { return std::malloc(size); }
void* HeapRealloc(void* pointer, size_t size, void*) { return std::realloc(pointer, size); }
void HeapFree(void* pointer, void*) { std::free(pointer); }

// The text is passed as an argument and not as the format string, so braces in it are not read as
// placeholders.
void PrintToConsole(const char* text) { TV_CONSOLE_LOG_TRACE("{}", text); }

// Looks the instance up on each call instead of storing a pointer, and falls back to the default
// holder when there is none.
MiniAudio::Engine& InstanceEngine()
{
    MiniAudioEngine* engine = MiniAudioEngine::Get();
    return engine ? engine->GetBindingEngine() : MiniAudio::DefaultEngine();
}

} // namespace

void MiniAudioEngine::Init(Audio::Graph::DeviceKind device)
{
    // A second Init keeps the running engine and ignores the device it was given.
    if (s_Instance)
        return;
    // The instance is published before its audio thread starts: the first job already reaches it.
    s_Instance = new MiniAudioEngine(device);
    s_Instance->StartAudioThread();
}

void MiniAudioEngine::Shutdown()
{
    if (!s_Instance)
        return;
    // Runs while s_Instance is still set, because the static StopAll and the audio jobs reach the
    // engine through it.
    s_Instance->Uninitialize();
    delete s_Instance;
    s_Instance = nullptr;
    MiniAudio::GetEngine = &MiniAudio::DefaultEngine;
    MiniAudio::Print = &MiniAudio::DefaultPrint;
}

void MiniAudioEngine::SetStreamingThreshold(double seconds)
{
    std::scoped_lock lock(s_ThresholdMutex);
    s_StreamingThreshold = seconds;
}

double MiniAudioEngine::GetStreamingThreshold()
{
    std::scoped_lock lock(s_ThresholdMutex);
    return s_StreamingThreshold;
}

MiniAudioEngine::MiniAudioEngine(Audio::Graph::DeviceKind device)
    : m_Engine(std::make_unique<MiniAudio::Engine>()), m_Device(device), m_SceneID(uint64_t(UUID()))
{
    SetStreamingThreshold(30.0);
    m_Resources = std::make_unique<Audio::ResourceManager>(m_Engine.get());
    m_Vfs = std::make_unique<Audio::AudioVfs>();
    Audio::ResourceManager* resources = m_Resources.get();
    // Both file callbacks hold a raw pointer to the resource manager, so m_Vfs must be destroyed
    // before m_Resources. A file that cannot be opened comes back as a null reader.
    m_Vfs->OpenReader = [resources](const char* name) -> std::unique_ptr<JPL::StreamReader> {
        std::unique_ptr<StreamReader> reader = resources->OpenFile(name);
        return reader ? std::make_unique<JPL::StreamReader>(std::move(reader)) : nullptr;
    };
    m_Vfs->FileSize = [resources](const char* name) { return resources->GetFileSize(name); };
    m_Sources = std::make_unique<Audio::SourceManager>(m_Slots, *m_Resources);
    m_Events = std::make_unique<Audio::AudioEventsManager>(this);
    m_Events->SetEventFinishedHandler([this](Audio::EventID event, UUID object) { OnEventFinished(event, object); });
    m_Events->SetActionHandlers(MakeActionHandlers());
}

void MiniAudioEngine::StartAudioThread()
{
    // The hook can fire as soon as the thread starts, before the job below has run; Update does
    // nothing until m_Initialized is set.
    AudioThread::SetUpdateHook(this, &MiniAudioEngine::UpdateHook);
    AudioThread::Start();
    AudioThread::AddTask([this] { Initialize(); }, "InitializeAudioEngine");
}

MiniAudioEngine::~MiniAudioEngine()
{
    // Shutdown has already uninitialized the engine and cleared the flag, so this covers an
    // instance deleted by other means.
    if (m_Initialized)
        Uninitialize();
    AudioThread::SetUpdateHook(nullptr, nullptr);
    // Users go before what they use: the sources refer to the resource manager, the file callbacks
    // point to it, and the reverb is connected to the engine's endpoint.
    m_Events.reset();
    m_Sources.reset();
    m_Vfs.reset();
    m_Resources.reset();
    m_MasterReverb.reset();
    m_Engine.reset();
}

void MiniAudioEngine::UpdateHook(void* context, Timestep timestep)
{
    static_cast<MiniAudioEngine*>(context)->Update(timestep);
}

bool MiniAudioEngine::Initialize()
{
    if (m_Initialized)
        return true;
    // The hooks are installed before the graph engine is made, so that log lines from its start
    // already go to the console and node creation finds this instance.
    MiniAudio::Print = &PrintToConsole;
    MiniAudio::GetEngine = &InstanceEngine;
    Audio::Graph::AllocationCallbacks& allocation = MiniAudio::GetAllocationCallbacks();
    // Filled in before m_Engine->Init, which hands the address of this record to the graph engine.
    allocation = { nullptr, &HeapMalloc, &HeapRealloc, &HeapFree };
    if (allocation.Free && (allocation.Malloc || allocation.Realloc))
        m_Vfs->Allocation = allocation;

    // On failure m_Initialized stays false and no slots or reverb exist, so Update keeps doing
    // nothing.
    if (!m_Engine->Init(2, m_Vfs.get(), m_Device))
        return false;

    m_Sources->Initialize();
    m_MasterReverb = std::make_unique<Audio::DSP::Reverb>();
    // Needs the initialised engine, since GetEndpoint gives a null node before that.
    m_MasterReverb->Initialize(m_Engine->GetEndpoint(), true);
    m_Sources->SetMasterReverb(m_MasterReverb.get());
    m_NumSources = SourceCount;
    CreateSlots(m_NumSources);

    const Audio::Graph::Device* device = m_Engine->Get()->GetDevice();
    const std::string indent(20, ' ');
    const std::string rule = indent + std::string(29, '-');
    TV_CORE_INFO_TAG(
        "Audio",
        "Audio Engine: engine initialized.\n{0}\n{1}Endpoint Device Name:   {2}\n{1}Sample Rate:            {3}\n"
        "{1}Channels:               {4}\n{0}\n{1}Number of Sources:      {5}\n{0}",
        rule, indent, device->GetName(), device->GetSampleRate(), device->GetChannels(), m_NumSources);
    // Set last, so the flag implies that the reverb and all slots are in place.
    m_Initialized = true;
    return true;
}

bool MiniAudioEngine::Uninitialize()
{
    StopAll(true);
    {
        // Waits for the audio thread to get through the jobs queued so far, including the stop
        // above, before the thread itself is stopped.
        Audio::AudioThreadFence fence;
        fence.Begin();
        fence.Wait();
    }
    m_SceneContext = nullptr;
    AudioThread::Stop();
    // With the audio thread stopped, the rest can change its state from here without a job.
    m_Sources->ReleaseAllSources();
    m_Resources->ReleaseSoundBank();
    m_Sources->SetMasterReverb(nullptr);
    m_MasterReverb.reset();
    // The active and pending lists hold raw pointers into m_Slots, so they are emptied before the
    // slots are destroyed.
    m_Active.clear();
    m_PendingStarts.clear();
    m_Slots.clear();
    // Comes after the reverb and the slots, because a resource holder hands its released node to
    // the engine that node belongs to.
    m_Engine->Uninit();
    m_Multipliers.clear();
    m_ActiveSources.clear();
    m_ObjectEvents.clear();
    m_ObjectTransforms.clear();
    // Forces the publication below, so the set of playing objects reflects the tables just
    // cleared.
    m_PlayingChanged = true;
    PublishPlayingObjects();
    const bool wasInitialized = m_Initialized;
    m_Initialized = false;
    if (wasInitialized)
        TV_CORE_INFO_TAG("Audio", "Audio Engine: engine un-initialized.");
    return true;
}

// Gives slot i the source ID i and registers it as free: a count of 32 yields IDs 0 to 31. The
// multipliers use the same index and start at 1.0. Slots are held by pointer, so their addresses
// stay fixed while the list is filled.
void MiniAudioEngine::CreateSlots(int32_t count)
{
    m_Slots.reserve(size_t(count));
    for (int32_t index = 0; index < count; ++index) {
        auto slot = std::make_unique<Audio::SoundObject>();
        slot->SlotIndex = index;
        m_Slots.push_back(std::move(slot));
        m_Sources->AddFreeSourceId(uint32_t(index));
    }
    m_Multipliers.resize(size_t(count));
}

void MiniAudioEngine::OnProjectLoaded()
{
    MiniAudioEngine* engine = s_Instance;
    if (!engine)
        return;
    // Sounds are stopped before the bank they came from is replaced.
    StopAll(true);
    AudioThread::AddTask([engine] { engine->m_Resources->LoadSoundBank(); }, "Initialize ResourceManager");
    // The fence is queued behind the load job, so the check below sees the result of this load and
    // not the previous bank.
    Audio::AudioThreadFence fence;
    fence.Begin();
    fence.Wait();
    if (!engine->m_Resources->GetSoundBank())
        TV_CORE_WARN_TAG("Audio", "Could not load SoundBank (this is not an error if you have no audio)");
}

Ref<SoundBank> MiniAudioEngine::GetSoundBank()
{
    return s_Instance ? s_Instance->m_Resources->GetSoundBank() : nullptr;
}

} // namespace Tovin
