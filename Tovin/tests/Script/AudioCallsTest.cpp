/*
 * Drives the audio calls from two sides, through methods of the script class Game.AudioProbe and
 * through the internal calls themselves. SetUp starts the script runtime and an audio engine on a
 * device without sound, and gives both the same scene. A hook then records the name of every job
 * posted to the audio thread, so tests can tell what a call set off without listening to anything.
 * Log text and component values show the rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "Brenn/String.h"
#include "Brenn/Type.h"
#include "Brenn/TypeCode.h"
#include "InternalCalls.g.h"
#include "ScriptRuntimeSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Audio/AudioCommandRegistry.h"
#include "Tovin/Audio/AudioThread.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Brenn::TypeCode;

namespace {

// Looks the type up by name at each call, so it needs the runtime that SetUp starts.
Brenn::Type& AudioProbe() { return *ScriptEngine::GetInstance().GetTypeByName("Game.AudioProbe"); }

// A probe method of no argument or one entity ID, and its result.
template <typename Result, typename... Id>
Result Call(const char* method, Id... id)
{
    return CallStatic<Result>(AudioProbe(), method, id...);
}

// The engine on the manual null device, initialized, a registry with the trigger "PlayHum" (no actions) and a
// scene that is the scripts' and the engine's; the names of the jobs posted are recorded.
class AudioCallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartRuntime();
        // The clock given here stands still at its zero point. Time therefore never passes for the
        // limit on repeated reports, and a call that has reported once needs another reset before
        // its next report shows.
        ScriptCall::ResetReports([] { return std::chrono::steady_clock::time_point{}; });
        MiniAudioEngine::Init(Audio::Graph::DeviceKind::ManualNull);
        // The engine initializes on its thread and logs when done; a test's LogCapture swaps the loggers, so
        // that line is written before any test begins.
        {
            Audio::AudioThreadFence fence;
            fence.Begin();
            fence.Wait();
        }
        m_Registry->ReadText("Triggers:\n  - {DebugName: PlayHum, Actions: []}\n", "test");
        AudioCommandRegistry::Init(m_Registry);
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        MiniAudioEngine::SetSceneContext(m_Scene);
        // Installed last, so the jobs of the setup itself are not in the list. Returning false
        // lets the job run as usual. The lock is needed because jobs can be posted from a thread
        // other than the one reading the list.
        AudioThread::SetRefusalForTesting([this](const char* name) {
            std::scoped_lock lock(m_Mutex);
            m_Jobs.emplace_back(name);
            return false;
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it goes first: jobs posted during the
        // shutdown must not reach it.
        AudioThread::SetRefusalForTesting(nullptr);
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        MiniAudioEngine::Shutdown();
        AudioCommandRegistry::Shutdown();
    }
    // Returns a copy made under the lock, which a test can go through while more jobs are being
    // posted.
    std::vector<std::string> Jobs()
    {
        std::scoped_lock lock(m_Mutex);
        return m_Jobs;
    }

    Ref<AudioCommandRegistry> m_Registry = Ref<AudioCommandRegistry>::Create();
    Ref<Scene> m_Scene = Ref<Scene>::Create("Audio");
    std::mutex m_Mutex;
    std::vector<std::string> m_Jobs;
};

} // namespace

TEST_F(AudioCallsTest, CommandIDsAndUnknownCommandsFromScripts)
{
    EXPECT_EQ(Call<uint32_t>("EmptyCommandID"), 0u);
    // The script side must work out the same ID for the hum command as the registry holds; the
    // same number is used below to create an entity, and there it leads to "PlayHum".
    EXPECT_EQ(Call<uint32_t>("HumCommandID"), 0x6c28042du);

    Entity target = m_Scene->CreateEntity("Target");
    EXPECT_EQ(Call<uint32_t>("PostUnknown", target.GetUUID()), 0u);
    EXPECT_EQ(Call<uint32_t>("PostAtNull"), 0u);
    EXPECT_TRUE(Jobs().empty()) << "nothing posted";

    // The returned ID is 0 although an entity was created, so the entity has to be looked for by
    // its tag. It has no AudioComponent, which is why the count below is 0; this has to be checked
    // before the next call makes one.
    EXPECT_EQ(Call<uint64_t>("CreateUnknown"), 0u);
    std::vector<std::string> tags;
    m_Scene->GetRegistry().View<TagComponent>().Each([&](EntityHandle, TagComponent& tag) { tags.push_back(tag.Tag); });
    EXPECT_NE(std::find(tags.begin(), tags.end(), "AudioEntity"), tags.end()) << "the entity stays";
    EXPECT_EQ(m_Scene->GetRegistry().View<AudioComponent>().SizeHint(), 0u);

    // With a known command the real entity ID comes back, and the component gets the command's
    // name as well as its number. It does not start by itself, as PlayOnAwake is false.
    const uint64_t made = InternalCalls::Audio_CreateAudioEntity(0x6c28042du, 99, 0.5f, 2.0f);
    Entity entity = m_Scene->TryGetEntityWithUUID(made);
    ASSERT_TRUE(entity.IsValid());
    const AudioComponent& audio = entity.GetComponent<AudioComponent>();
    EXPECT_EQ(audio.StartEvent, "PlayHum");
    EXPECT_EQ(audio.StartCommandID, 0x6c28042du);
    EXPECT_EQ(audio.VolumeMultiplier, 0.5f);
    EXPECT_EQ(audio.PitchMultiplier, 2.0f);
    EXPECT_FALSE(audio.PlayOnAwake);
}

TEST_F(AudioCallsTest, TheObjectHighPassSetsTheLowPassAndOnlyTheEventFormReachesTheHighPass)
{
    Call<void>("Filters", 5);
    MiniAudioEngine::StopAll(false); // a job behind them, so all three were posted before it returns
    const std::vector<std::string> jobs = Jobs();
    // An assertion and not an expectation: with fewer than three jobs, begin() + 3 would run past
    // the end. Just the first three are compared, because the job of StopAll may follow them.
    ASSERT_GE(jobs.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(jobs.begin(), jobs.begin() + 3),
              (std::vector<std::string>{"Set Low Pass Filter", "Set Low Pass Filter", "Set High Pass Filter"}));
}

// Goes through unknown commands, missing components, entity 0, a value that is not finite and a
// destroyed entity. Each block has its own LogCapture, so a message cannot be mistaken for one
// from an earlier step.
TEST_F(AudioCallsTest, RefusedArgumentsChangeNothing)
{
    Entity silent = m_Scene->CreateEntity("Silent");
    {
        LogCapture log;
        // The entity must not even gain an empty AudioComponent from this call.
        InternalCalls::AudioComponent_SetEvent(silent.GetUUID(), 0x1234u);
        EXPECT_FALSE(silent.HasComponent<AudioComponent>());
        EXPECT_EQ(log.Text(), "") << "an unknown command is no error";
    }
    {
        LogCapture log;
        EXPECT_EQ(InternalCalls::AudioComponent_Play(silent.GetUUID()), 0) << "reported, not fatal";
        EXPECT_TRUE(log.Contains("AudioComponent_Play: entity " + std::to_string(uint64_t(silent.GetUUID())) +
                                 " (\"Silent\") has no AudioComponent"))
            << log.Text();
    }
    {
        LogCapture log;
        Call<void>("ParameterOnEntityZero");
        EXPECT_TRUE(log.Contains("error: [Audio] Invalid Entity ID 0!")) << log.Text();
    }

    Entity speaker = m_Scene->CreateEntity("Speaker");
    speaker.AddComponent<AudioComponent>().VolumeMultiplier = 0.5f;
    {
        LogCapture log;
        // The probe returns the volume after trying to set NaN; 0.5 shows that the old value was
        // kept.
        EXPECT_EQ(Call<float>("SetVolumeNaN", speaker.GetUUID()), 0.5f);
        EXPECT_TRUE(log.Contains("AudioComponent_SetVolumeMult: argument 'value' is not finite")) << log.Text();
    }
    EXPECT_EQ(Call<int32_t>("ComponentIsPlaying", speaker.GetUUID()), 0);

    // The ID is copied while the entity still exists, because the expected message needs it after
    // the entity is destroyed.
    const uint64_t id = speaker.GetUUID();
    // The script side holds on to what it needs for this entity, so that PlayKept can use it after
    // the entity has left the scene.
    Call<void>("Keep", id);
    m_Scene->DestroyEntity(speaker);
    ScriptCall::ResetReports([] { return std::chrono::steady_clock::time_point{}; }); // Play reported above
    LogCapture log;
    EXPECT_EQ(Call<int32_t>("PlayKept"), 0);
    EXPECT_TRUE(log.Contains("AudioComponent_Play: entity " + std::to_string(id) + " is not in the active scene"))
        << log.Text();
}
