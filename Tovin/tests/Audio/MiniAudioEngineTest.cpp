/*
 * Drives the audio engine on a null device that plays only as far as the tests render it, so
 * timing is set by the test and not by hardware. Most tests build an AudioEngineFixture, reach
 * into engine state inside OnAudioThread, then use Tick, Render or Sync to let queued jobs,
 * updates and playback move on before checking. A start passes through stages: a source ID is
 * taken, the source waits as pending, and a later update makes it active, which is why ticks sit
 * between starting sources and looking at the active list. The static facade calls post named jobs
 * to the audio thread, so their effects can be read only after that thread has caught up.
 */
#include <gtest/gtest.h>

#include <sndfile.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Audio/AudioEngineFixture.h"
#include "Support/AudioAnalysis.h"
#include "Support/SoundFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Audio/AudioThread.h"
#include "Tovin/Audio/AudioVfs.h"
#include "Tovin/Audio/DSP/Reverb.h"
#include "Tovin/Audio/Graph/Engine.h"
#include "Tovin/Audio/Graph/Sound.h"
#include "Tovin/Audio/Graph/SoundSources.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"
#include "Tovin/Audio/Sound.h"
#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Audio/SoundObject.h"
#include "Tovin/Core/RuntimeMode.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Serialization/MemoryStreamReader.h"

using namespace Tovin;
using namespace Tovin::Audio;
using namespace Tovin::Testing;

namespace {

// Copies the free IDs in the order in which they will be handed out: the front is the next one
// taken, the back the one returned last. The tests call it on the audio thread, where the list
// changes.
std::vector<uint32_t> FreeIDs(MiniAudioEngine& engine)
{
    const auto& ids = engine.GetSourceManager().GetFreeSourceIDs();
    return {ids.begin(), ids.end()};
}

} // namespace

TEST(MiniAudioEngineLifecycle, AJobPostedRightAfterInitRunsAfterInitializationAndShutdownSaysSo)
{
    LogCapture log;
    // Nothing waits between Init and the job below, so the job itself has to come after the
    // engine's own initialization on the audio thread.
    MiniAudioEngine::Init(Graph::DeviceKind::ManualNull);
    bool initializedInJob = false;
    AudioThread::AddTask([&] { initializedInJob = MiniAudioEngine::Get()->IsInitialized(); }, "Test");
    {
        // The fence lets the posted job finish before the block ends. The flag is a plain bool
        // captured by reference, so reading it without this wait would race with the job.
        AudioThreadFence fence;
        fence.Begin();
    }
    EXPECT_TRUE(initializedInJob);
    const std::string indent(20, ' ');
    const std::string rule = indent + std::string(29, '-');
    // The whole block is matched as one string, so line order, the 20-space indent, the 29 dashes
    // and the column padding all count. A changed label or width in the engine's log text fails
    // here.
    EXPECT_TRUE(log.Contains("Audio Engine: engine initialized.\n" + rule + "\n" + indent +
                             "Endpoint Device Name:   Null Playback Device\n" + indent + "Sample Rate:            48000\n" +
                             indent + "Channels:               2\n" + rule + "\n" + indent +
                             "Number of Sources:      32\n" + rule))
        << log.Text();

    // A second Initialize changes nothing.
    MiniAudioEngine& engine = *MiniAudioEngine::Get();
    bool again = false;
    AudioThread::AddTask([&] { again = engine.Initialize(); }, "Test");
    {
        AudioThreadFence fence;
        fence.Begin();
    }
    EXPECT_TRUE(again);
    // Still 32 and not 64: the repeated call reports success without adding slots or free IDs a
    // second time.
    EXPECT_EQ(engine.GetSlots().size(), 32u);
    EXPECT_EQ(engine.GetSourceManager().GetFreeSourceIDs().size(), 32u);

    MiniAudioEngine::Shutdown();
    EXPECT_EQ(log.Count("Audio Engine: engine un-initialized."), 1u);
    EXPECT_FALSE(AudioThread::IsRunning());
    // Get() gives null from here on, so the engine reference taken above is not used after
    // Shutdown.
    EXPECT_EQ(MiniAudioEngine::Get(), nullptr);
}

// A process that ends with the engine running exits as it asks, the audio thread stopped on the way out.
TEST(MiniAudioEngineLifecycle, AProcessThatEndsWithoutShutdownExitsCleanly)
{
    // The threadsafe style runs the test binary again for the child process instead of going on
    // from a bare fork, which matters in a process that may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Code 3 is neither a normal end nor an abort, so seeing it shows that std::exit was reached
    // and that the teardown it runs did not crash or replace the code.
    EXPECT_EXIT(
        {
            MiniAudioEngine::Init(Graph::DeviceKind::ManualNull);
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
}

TEST(MiniAudioEngineLifecycle, ShutdownWithSoundsPlayingStopsTheThreadAndFreesTheSlots)
{
    AudioEngineFixture fixture;
    // Looping sounds cannot run out by themselves, so all five are still playing when the engine
    // goes down.
    Ref<SoundConfig> config = fixture.Config(301, true);
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(engine.StartSourceForObject(UUID(100 + i), 0, config), i);
    });
    // A started source joins the active list in an update, so without this tick the count below
    // would not yet be 5.
    fixture.Tick();
    EXPECT_EQ(fixture.Engine().GetActiveList().size(), 5u);
    LogCapture log;
    MiniAudioEngine& engine = fixture.Engine();
    // Uninitialize is called on the instance rather than through the static Shutdown, so the
    // object is still there and its emptied tables can be examined.
    engine.Uninitialize();
    EXPECT_TRUE(log.Contains("Audio Engine: engine un-initialized."));
    EXPECT_FALSE(AudioThread::IsRunning());
    EXPECT_TRUE(engine.GetSlots().empty());
    EXPECT_TRUE(engine.GetActiveSources().empty());
    EXPECT_FALSE(engine.IsInitialized());
}

TEST(MiniAudioEngineLifecycle, AProjectWithoutASoundBankWarnsOnEveryLoadAndTheEngineStaysUsable)
{
    AudioEngineFixture fixture;
    LogCapture log;
    MiniAudioEngine::OnProjectLoaded();
    MiniAudioEngine::OnProjectLoaded();
    // The count is 2 for two loads, so the warning is not limited to the first time.
    EXPECT_EQ(log.Count("Could not load SoundBank (this is not an error if you have no audio)"), 2u);
    const CommandID play = fixture.AddTrigger("Play", {AudioEngineFixture::Play(fixture.Config(301))});
    EXPECT_NE(MiniAudioEngine::PostTrigger(play, 55), 0u);
    // Two ticks are needed: the update after the trigger's job initialises the source, and the
    // next one starts it.
    fixture.Tick();
    fixture.Tick();
    EXPECT_EQ(fixture.Engine().GetActiveList().size(), 1u);
}

TEST(MiniAudioEngineLifecycle, TheSceneFileBlockHoldsTheMasterReverbInOrderAndReadsItBack)
{
    AudioEngineFixture fixture;
    DSP::Reverb& reverb = *fixture.Engine().GetMasterReverb();
    YAML::Emitter out;
    out << YAML::BeginMap;
    MiniAudioEngine::SerializeSceneAudio(out);
    out << YAML::EndMap;
    const YAML::Node written = YAML::Load(out.c_str());
    std::vector<std::string> keys;
    // The keys are compared as a list and not as a set, so the order in which they are written is
    // part of the check.
    for (const auto& entry : written["SceneAudio"]["MasterReverb"])
        keys.push_back(entry.first.as<std::string>());
    EXPECT_EQ(keys, (std::vector<std::string>{"Pre-delay", "Room size", "Damping", "Width"}));

    const std::array<float, 5> before{reverb.GetParameter(0), reverb.GetParameter(1), reverb.GetParameter(2),
                                      reverb.GetParameter(3), reverb.GetParameter(4)};
    // An empty map has no MasterReverb entry. That is accepted as nothing to read, and all five
    // parameters keep their values.
    MiniAudioEngine::DeserializeSceneAudio(YAML::Load("{}"));
    for (uint32_t index = 0; index < 5; ++index)
        EXPECT_EQ(reverb.GetParameter(index), before[index]) << index;

    // The node passed in is the content of the SceneAudio map, not the map around it. Room size
    // and Damping are present and Width is left out.
    const YAML::Node partial = YAML::Load("MasterReverb: {Pre-delay: 10, Room size: 0.25, Damping: 0.75}");
    try {
        MiniAudioEngine::DeserializeSceneAudio(partial);
        ADD_FAILURE() << "a missing Width must throw";
    } catch (const YAML::Exception& error) {
        EXPECT_NE(std::string(error.what()).find("Width"), std::string::npos) << error.what();
    }
    // Values are applied as they are read, so a throw leaves the reverb partly changed: Room size
    // has reached parameter 2 and Damping parameter 3, while Width, parameter 4, keeps its old
    // value.
    EXPECT_FLOAT_EQ(reverb.GetParameter(2), 0.25f);
    EXPECT_FLOAT_EQ(reverb.GetParameter(3), 0.75f);
    EXPECT_EQ(reverb.GetParameter(4), before[4]);
}

TEST(AudioVfs, ReadsSeeksAndRefusesAsTheGraphExpects)
{
    // Each byte equals its own offset, so a value read back tells which position it came from.
    const std::vector<uint8_t> bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    AudioVfs vfs;
    // Only the name 42 opens. A null reader is how this callback reports a name it does not know,
    // and OnOpen turns that into Error.
    vfs.OpenReader = [&](const char* name) -> std::unique_ptr<JPL::StreamReader> {
        if (std::string(name) != "42")
            return nullptr;
        return std::make_unique<JPL::StreamReader>(std::make_unique<MemoryStreamReader>(std::span<const uint8_t>(bytes)));
    };
    vfs.FileSize = [&](const char*) { return uint64_t(bytes.size()); };

    Graph::VfsFile file = nullptr;
    EXPECT_EQ(vfs.OnOpen(&vfs, "42", Graph::OpenWrite, &file), Graph::Result::NotImplemented);
    EXPECT_EQ(vfs.OnOpen(&vfs, "7", Graph::OpenRead, &file), Graph::Result::Error);
    // A null name has to be turned away before OpenReader is called, because the callback above
    // builds a std::string from it.
    EXPECT_EQ(vfs.OnOpen(&vfs, nullptr, Graph::OpenRead, &file), Graph::Result::InvalidArgs);
    ASSERT_EQ(vfs.OnOpen(&vfs, "42", Graph::OpenRead, &file), Graph::Result::Success);

    std::array<uint8_t, 10> out{};
    size_t read = 0;
    ASSERT_EQ(vfs.OnSeek(&vfs, file, 6, Graph::SeekOrigin::Start), Graph::Result::Success);
    // From offset 6 of 10 only 4 bytes are left. A short read gives AtEnd and still delivers them,
    // so a caller must use the count even when the result is not Success.
    EXPECT_EQ(vfs.OnRead(&vfs, file, out.data(), 10, &read), Graph::Result::AtEnd);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[3], 9);

    int64_t position = -1;
    ASSERT_EQ(vfs.OnSeek(&vfs, file, 0, Graph::SeekOrigin::End), Graph::Result::Success);
    ASSERT_EQ(vfs.OnTell(&vfs, file, &position), Graph::Result::Success);
    EXPECT_EQ(position, 10);
    // Three back from the end at 10 is offset 7. Reading 2 bytes from there stops at 9, short of
    // the end, so this read is a plain Success.
    ASSERT_EQ(vfs.OnSeek(&vfs, file, -3, Graph::SeekOrigin::Current), Graph::Result::Success);
    EXPECT_EQ(vfs.OnRead(&vfs, file, out.data(), 2, &read), Graph::Result::Success);
    EXPECT_EQ(out[0], 7);
    Graph::FileInfo info;
    EXPECT_EQ(vfs.OnInfo(&vfs, file, &info), Graph::Result::Success);
    EXPECT_EQ(info.SizeInBytes, 10u);
    EXPECT_EQ(vfs.OnRead(&vfs, nullptr, out.data(), 2, &read), Graph::Result::InvalidArgs);
    EXPECT_EQ(vfs.OnClose(&vfs, file), Graph::Result::Success);
}

TEST(MiniAudioEngineVoices, SourceIDsComeInOrderAndAFreedOneOnlyAfterEveryOtherFreeOne)
{
    AudioEngineFixture fixture;
    Ref<SoundConfig> config = fixture.Config(301, true);
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        for (int32_t expected = 0; expected < 3; ++expected)
            EXPECT_EQ(engine.StartSourceForObject(UUID(7), 0, config), expected);
    });
    fixture.Tick();
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        // Both steps are needed to free an ID: the sound is stopped at once, and
        // ReleaseFinishedSources then puts its ID back in the list.
        engine.GetSlots()[0]->GetSound()->StopNow(true, true);
        engine.ReleaseFinishedSources();
        // The list now runs 3, 4, up to 31, then 0. The 29 starts below use up 3 to 31 before
        // source 0 comes round again.
        EXPECT_EQ(FreeIDs(engine).back(), 0u);
        for (int32_t expected = 3; expected < 32; ++expected)
            EXPECT_EQ(engine.StartSourceForObject(UUID(7), 0, config), expected);
        EXPECT_EQ(engine.StartSourceForObject(UUID(7), 0, config), 0);
    });
}

TEST(MiniAudioEngineVoices, AFullEngineStealsTheStoppingThenTheOrdinaryThenTheLoopingSource)
{
    AudioEngineFixture fixture;
    Ref<SoundConfig> ordinary = fixture.Config(301);
    Ref<SoundConfig> looping = fixture.Config(301, true);
    // Sources 0..3 loop, 4..31 do not.
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        for (int i = 0; i < 32; ++i)
            engine.StartSourceForObject(UUID(9), 0, i < 4 ? looping : ordinary);
    });
    fixture.Tick();
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        // A plain Stop leaves the source in its slot, still stopping. It is chosen ahead of source
        // 4, although 4 comes earlier in the list and is an ordinary source too.
        engine.GetSlots()[20]->GetSound()->Stop();
        EXPECT_EQ(engine.StartSourceForObject(UUID(9), 0, ordinary), 20) << "the stopping source";
        // Equal priorities and fractions: the earliest ordinary source in the active list.
        EXPECT_EQ(engine.StartSourceForObject(UUID(9), 0, ordinary), 4) << "the first ordinary source";
    });
    fixture.Tick();
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        // Only looping sources left once every ordinary one is stopped at once and released.
        for (int i = 4; i < 32; ++i)
            engine.GetSlots()[i]->GetSound()->StopNow(true, true);
        // This returns IDs 4 to 31, so the 28 looping starts below take free slots and steal
        // nothing.
        engine.ReleaseFinishedSources();
        for (int i = 4; i < 32; ++i)
            engine.StartSourceForObject(UUID(9), 0, looping);
    });
    // Makes the 28 new sources active. All 32 now loop, which leaves no stopping or ordinary
    // source to prefer.
    fixture.Tick();
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        const std::vector<SoundObject*>& active = engine.GetActiveList();
        ASSERT_EQ(active.size(), 32u);
        EXPECT_EQ(engine.StartSourceForObject(UUID(9), 0, ordinary), active.front()->SlotIndex) << "a looping source";
    });
}

TEST(MiniAudioEngineVoices, AmongEqualPrioritiesTheSourceThatPlayedFurthestIsStolen)
{
    AudioEngineFixture fixture;
    Ref<SoundConfig> shortTone = fixture.Config(300); // 0.1 s
    Ref<SoundConfig> longTone = fixture.Config(301);  // 1 s
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        for (int i = 0; i < 32; ++i)
            engine.StartSourceForObject(UUID(9), 0, i == 10 ? shortTone : longTone);
    });
    fixture.Tick();
    // After 0.05 s the 0.1 s tone is about half played and the 1 s tones about 5 percent. Source
    // 10 therefore goes first, although sources 0 to 9 stand before it.
    fixture.Render(0.05);
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        EXPECT_GT(engine.GetSlots()[10]->GetSound()->GetPlaybackPercentage(),
                  engine.GetSlots()[0]->GetSound()->GetPlaybackPercentage());
        EXPECT_EQ(engine.StartSourceForObject(UUID(9), 0, longTone), 10);
    });
}

TEST(MiniAudioEngineVoices, FailedStartsGiveMinusOneAndGiveTheIDBack)
{
    AudioEngineFixture fixture;
    Ref<SoundConfig> config = fixture.Config(301);
    Ref<SoundConfig> missing = fixture.Config(999);
    LogCapture log;
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        EXPECT_EQ(engine.StartSourceForObject(UUID(9), 0, missing), -1);
        // The failed start had taken ID 0. It goes to the back of the list like any freed ID, so
        // the next starts begin with 1.
        EXPECT_EQ(FreeIDs(engine).back(), 0u);
        // Thirty-two started in one update: none active yet, so none can be stolen.
        for (int i = 0; i < 32; ++i)
            EXPECT_GE(engine.StartSourceForObject(UUID(9), 0, config), 0);
        // The thirty-third start finds no free ID and nothing to steal, and reports that with -1
        // rather than dropping a pending sound.
        EXPECT_EQ(engine.StartSourceForObject(UUID(9), 0, config), -1);
    });
    EXPECT_TRUE(log.Contains("[Audio] Failed to initialize sound source!"));
}

TEST(MiniAudioEngineVoices, StopAllReleasesPendingStartsAndFinishesTheirEvents)
{
    AudioEngineFixture fixture;
    const CommandID play = fixture.AddTrigger("Two", {AudioEngineFixture::Play(fixture.Config(301)),
                                                      AudioEngineFixture::Play(fixture.Config(301))});
    // The trigger's job runs, the update of its tick initialises both sources, and the next update starts them:
    // the check runs first in that next tick, so its StopAll finds both still pending. The audio thread is held
    // while the jobs are posted, so each lands in the tick it must, however loaded the machine is.
    std::promise<void> triggerPosted, checkPosted, held, heldAgain;
    AudioThread::AddTask([&, posted = triggerPosted.get_future().share()] {
        held.set_value();
        posted.wait();
    }, "Hold");
    // The trigger may be posted only once the audio thread is inside the first hold. Otherwise it
    // could land in the same tick as the hold, and every later step would be one tick early.
    held.get_future().wait();
    const EventID event = MiniAudioEngine::PostTrigger(play, 33);
    // This hold is queued behind the trigger's job and keeps that tick open, so that the check,
    // posted meanwhile, falls into the next one.
    AudioThread::AddTask([&, posted = checkPosted.get_future().share()] {
        heldAgain.set_value();
        posted.wait();
    }, "Hold");
    triggerPosted.set_value();
    heldAgain.get_future().wait();
    bool dropped = false;
    AudioThread::AddTask([&] {
        MiniAudioEngine& engine = fixture.Engine();
        // A check that ran in the wrong tick returns here and leaves dropped false, so the test
        // fails further down instead of passing without having tested anything.
        if (engine.GetPendingStarts().size() != 2)
            return;
        MiniAudioEngine::StopAll(false);
        dropped = true;
        EXPECT_TRUE(engine.GetPendingStarts().empty());
        const std::vector<uint32_t> free = FreeIDs(engine);
        ASSERT_EQ(free.size(), 32u);
        // IDs 2 to 31 were never taken and stay in front; the two dropped starts return 0 and 1 to
        // the back in that order.
        EXPECT_EQ(std::vector<uint32_t>(free.end() - 2, free.end()), (std::vector<uint32_t>{0, 1}));
        EXPECT_TRUE(engine.GetActiveSources().empty());
        EXPECT_FALSE(engine.GetObjectEvents().contains(UUID(33)));
    }, "Test");
    checkPosted.set_value();
    // The jobs hold references to locals of this test, so they must have run before the results
    // are read and the function returns.
    fixture.Sync();
    ASSERT_NE(event, 0u);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(fixture.Engine().GetEventsManager().GetRegistry().GetNumSources(event), 0);
    EXPECT_FALSE(MiniAudioEngine::IsSoundSourcePlaying(33));
}

TEST(MiniAudioEngineFacade, PostTriggerRefusesWhatItCannotPost)
{
    AudioEngineFixture fixture;
    const CommandID play = fixture.AddTrigger("Play", {AudioEngineFixture::Play(fixture.Config(301))});
    struct Case {
        CommandID Command;
        UUID Entity;
        std::string Message;
    };
    const std::vector<Case> cases{
        {CommandID(), 5, "[Audio] PostTrigger with empty triggerCommandID."},
        {CommandID(1234u), 5, "[Audio] PostTrigger. Audio command with ID 1234 does not exist!"},
        {play, 0, "[Audio] PostTrigger. Invalid entity ID 0."},
    };
    // Records the names of posted jobs. It stays empty below because each refusal happens in the
    // calling thread, before anything is queued.
    PostedJobs jobs;
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(MiniAudioEngine::PostTrigger(c.Command, c.Entity), 0u) << c.Message;
        // The message may go to the log or to the console, so both texts are searched.
        const std::string text = log.Text() + log.ConsoleText();
        EXPECT_NE(text.find(c.Message), std::string::npos) << text;
    }
    EXPECT_TRUE(jobs.Names().empty());
}

TEST(MiniAudioEngineFacade, ATriggerPlaysAfterItsDataAndItsObjectPlaysUntilTheEventEnds)
{
    AudioEngineFixture fixture;
    const CommandID play = fixture.AddTrigger("Play", {AudioEngineFixture::Play(fixture.Config(300))});
    Ref<Scene> scene = Ref<Scene>::Create("Audio");
    Entity speaker = scene->CreateEntity("Speaker");
    speaker.AddComponent<AudioComponent>();
    MiniAudioEngine::SetSceneContext(scene);
    fixture.Sync();

    PostedJobs jobs;
    const EventID event = MiniAudioEngine::PostTrigger(play, speaker.GetUUID());
    EXPECT_NE(event, 0u);
    // The order matters: position and parameters are queued ahead of the trigger, so the object's
    // data is already in place when its source is created.
    EXPECT_EQ(jobs.Names(), (std::vector<std::string>{"Update Positional Data", "Update Parameters Data", "Post Trigger"}));
    fixture.Sync();
    // The object counts as playing once the trigger's job has run, without waiting for the ticks
    // below.
    EXPECT_TRUE(MiniAudioEngine::IsSoundSourcePlaying(speaker.GetUUID()));
    fixture.Tick();
    fixture.Tick();
    EXPECT_TRUE(MiniAudioEngine::IsSoundSourcePlaying(speaker.GetUUID()));
    // 0.2 s is longer than the 0.1 s tone, so the sound has ended. The ticks after it let the
    // engine notice that and close the event.
    fixture.Render(0.2);
    fixture.Tick();
    fixture.Tick();
    EXPECT_FALSE(MiniAudioEngine::IsSoundSourcePlaying(speaker.GetUUID()));
    MiniAudioEngine::SetSceneContext(nullptr);
    fixture.Sync();
}

TEST(MiniAudioEngineFacade, ResumeRestartsOnlyPausedSourcesUnderThePauseJobName)
{
    AudioEngineFixture fixture;
    Ref<SoundConfig> config = fixture.Config(301, true);
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        engine.StartSourceForObject(UUID(1), 0, config);
        engine.StartSourceForObject(UUID(1), 0, config);
    });
    fixture.Tick();
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        ISound& paused = *engine.GetSlots()[0]->GetSound();
        paused.Pause();
        // Pausing takes some updates, so the sound is stepped by hand until it is Paused. The
        // limit of 10 steps makes a stuck state fail at the assertion below instead of looping
        // forever.
        for (int i = 0; i < 10 && paused.GetPlayState() != ESoundPlayState::Paused; ++i)
            paused.Update(0.01f);
        ASSERT_EQ(paused.GetPlayState(), ESoundPlayState::Paused);
    });
    // Created after the setup jobs, so the list below holds just what the resume posts.
    PostedJobs jobs;
    EXPECT_TRUE(MiniAudioEngine::ResumeActiveSoundSource(1));
    fixture.Sync();
    EXPECT_EQ(jobs.Names(), std::vector<std::string>{"PauseSound"});
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        // Only leaving Paused is required, since the sound may still be on its way back to
        // Playing. Source 1 was not paused and has to come through untouched.
        EXPECT_NE(engine.GetSlots()[0]->GetSound()->GetPlayState(), ESoundPlayState::Paused);
        EXPECT_EQ(engine.GetSlots()[1]->GetSound()->GetPlayState(), ESoundPlayState::Playing);
    });
}

TEST(MiniAudioEngineFacade, BatchesKeepTheLastTransformAndSetMultipliersOnEverySource)
{
    AudioEngineFixture fixture;
    Ref<SoundConfig> config = fixture.Config(301, true);
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        for (uint64_t object = 1; object <= 3; ++object)
            engine.StartSourceForObject(UUID(object), 0, config);
    });
    fixture.Tick();
    JPL::Position first;
    first.Location = {1.0f, 0.0f, 0.0f};
    JPL::Position second;
    second.Location = {2.0f, 0.0f, 0.0f};
    // Two entries for the same object in one batch: the later one wins, so x ends as 2 and not 1.
    MiniAudioEngine::SubmitSourcePositionalData({{UUID(1), first, {}}, {UUID(1), second, {}}});
    MiniAudioEngine::SubmitSourceParametersData({{UUID(2), 0.5f, 1.5f}});
    fixture.Sync();
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        EXPECT_EQ(engine.GetObjectTransforms().at(UUID(1)).Position.Location, second.Location);
        const auto& multipliers = engine.GetSourceMultipliers();
        // Multipliers are indexed by source ID, not by object. Objects 1, 2 and 3 took sources 0,
        // 1 and 2, so the values sent for object 2 appear at index 1 and its neighbours stay at 1.
        EXPECT_EQ(multipliers[1].Volume, 0.5f);
        EXPECT_EQ(multipliers[1].Pitch, 1.5f);
        EXPECT_EQ(multipliers[0].Volume, 1.0f);
        EXPECT_EQ(multipliers[2].Pitch, 1.0f);
        // The pitch also has to reach the sound itself, not just the table.
        EXPECT_FLOAT_EQ(engine.GetSlots()[1]->GetSound()->GetPitch(), 1.5f);
    });
}

TEST(MiniAudioEngineFacade, SceneContextAndSceneDestructionClearTheObjectTablesButANullSceneKeepsTheID)
{
    AudioEngineFixture fixture;
    Ref<Scene> scene = Ref<Scene>::Create("Audio");
    MiniAudioEngine::SetSceneContext(scene);
    EXPECT_EQ(fixture.Engine().GetSceneID(), scene->GetUUID());
    MiniAudioEngine::SetSceneContext(nullptr);
    EXPECT_EQ(fixture.Engine().GetSceneID(), scene->GetUUID());
    EXPECT_EQ(MiniAudioEngine::GetSceneContext(), nullptr);

    Ref<SoundConfig> config = fixture.Config(301, true);
    MiniAudioEngine::SubmitSourcePositionalData({{UUID(4), JPL::Position(), {}}});
    fixture.OnAudioThread([&](MiniAudioEngine& engine) { engine.StartSourceForObject(UUID(4), 0, config); });
    // This ID is not taken from the scene above, and the transforms and active sources are cleared
    // all the same.
    MiniAudioEngine::OnSceneDestruct(UUID(12345));
    fixture.Sync();
    EXPECT_TRUE(fixture.Engine().GetObjectTransforms().empty());
    EXPECT_TRUE(fixture.Engine().GetActiveSources().empty());
}

TEST(MiniAudioEngineFacade, APlayingQueryRacesNothingWhileSoundsStartAndStop)
{
    AudioEngineFixture fixture;
    const CommandID play = fixture.AddTrigger("Play", {AudioEngineFixture::Play(fixture.Config(300))});
    std::atomic<bool> done = false;
    // Queries from a second thread without pause while triggers and stops go on. There is no
    // expectation on the answers: the test fails through a crash, or through a report when it runs
    // under a race detector.
    std::thread poller([&] {
        while (!done)
            (void)MiniAudioEngine::IsSoundSourcePlaying(UUID(8));
    });
    for (int i = 0; i < 200; ++i) {
        // The objects are 8, 9 and 10 in turn, so the polled object 8 gets every third trigger
        // while the others change the same tables.
        MiniAudioEngine::PostTrigger(play, UUID(8 + i % 3));
        if (i % 20 == 0) {
            MiniAudioEngine::StopAll(true);
            fixture.Tick();
        }
    }
    fixture.Tick();
    done = true;
    // The poller uses the local flag and must end before it goes away. Destroying a std::thread
    // that has not been joined would also end the process.
    poller.join();
}

TEST(MiniAudioEngineVoices, AnEntryLongerThanTheThresholdStreamsFromTheBankThroughTheEnginesFiles)
{
    AudioEngineFixture fixture;
    constexpr uint64_t Long = 310;
    const std::vector<uint8_t> bytes =
        WriteTone(fixture.Project.AssetDirectory() / "Twelve.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 12 * 48000);
    PackedBank({{{Long, 0, 0, 12.0, 48000, 16, 1, bytes.size()}, bytes}})
        .WriteTo(fixture.Project.AssetDirectory() / "SoundBank.tsb");
    // The threshold is static and outlives this fixture, so the old value is kept and put back at
    // the end for the tests that follow.
    const double threshold = MiniAudioEngine::GetStreamingThreshold();
    // The entry lasts 12 s, so a threshold of 10 s puts it on the streaming side.
    MiniAudioEngine::SetStreamingThreshold(10.0);
    MiniAudioEngine::OnProjectLoaded();
    ASSERT_NE(MiniAudioEngine::GetSoundBank(), nullptr);

    Ref<SoundConfig> config = fixture.Config(Long);
    // Runtime mode covers just the start, where the source is created and its data chosen from the
    // bank. It is a global switch, so it is turned off again right after.
    RuntimeMode::SetIsRuntime(true);
    fixture.OnAudioThread([&](MiniAudioEngine& engine) { EXPECT_EQ(engine.StartSourceForObject(UUID(3), 0, config), 0); });
    RuntimeMode::SetIsRuntime(false);
    fixture.Tick();
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        const auto* sound = dynamic_cast<const Sound*>(engine.GetSlots()[0]->GetSound());
        ASSERT_NE(sound, nullptr);
        EXPECT_NE(dynamic_cast<const Graph::StreamedSource*>(sound->GetPlayback()->GetSource()), nullptr);
    });
    // The stream thread decodes ahead of the device; what it hands over is the file's tone.
    std::vector<float> mix;
    // Blocks that are wholly silent are dropped, because the stream thread may not have decoded
    // anything yet. Two audible blocks of 4800 stereo frames, 0.2 s of sound, are enough; the 100
    // attempts bound the wait if nothing arrives.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::vector<float> block(4800 * 2);
        fixture.Engine().GetBindingEngine().Get()->RenderFrames(block.data(), 4800);
        if (std::any_of(block.begin(), block.end(), [](float sample) { return sample != 0.0f; }))
            mix.insert(mix.end(), block.begin(), block.end());
        if (mix.size() >= 9600 * 2)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(mix.size(), 9600u * 2);
    EXPECT_NEAR(PeakFrequency(mix, 2, 0, 48000, 400, 480), 440.0, 1.0);
    MiniAudioEngine::SetStreamingThreshold(threshold);
}

TEST(MiniAudioEngineVoices, AResumeWaitsWhileASourceIsPausingAndAnUnknownEventActionChangesNothing)
{
    AudioEngineFixture fixture;
    Ref<SoundConfig> config = fixture.Config(301, true);
    const CommandID play = fixture.AddTrigger("Play", {AudioEngineFixture::Play(config)});
    const CommandID resume = fixture.AddTrigger(
        "Resume", {"{Type: Resume, Target: " + std::to_string(uint64_t(config->Handle)) + "}"});
    const EventID event = MiniAudioEngine::PostTrigger(play, 21);
    ASSERT_NE(event, 0u);
    fixture.Tick();
    fixture.Tick();
    fixture.OnAudioThread([&](MiniAudioEngine& engine) {
        ASSERT_EQ(engine.GetActiveList().size(), 1u);
        ISound& sound = *engine.GetActiveList().front()->GetSound();
        ASSERT_EQ(sound.GetPlayState(), ESoundPlayState::Playing);
        // Break has no effect on a playing event here: the sound goes on as before.
        engine.GetEventsManager().ExecuteActionOnPlayingEvent(event, EActionTypeOnPlayingEvent::Break);
        EXPECT_EQ(sound.GetPlayState(), ESoundPlayState::Playing);

        sound.Pause();
        // Pause does not take hold at once. The sound is in this in-between state when the resume
        // arrives, which is the case under test.
        ASSERT_EQ(sound.GetPlayState(), ESoundPlayState::Pausing);
        // The event is built by hand and passed straight to ProcessTriggerEvent, so the return
        // value, which a posted trigger would not show, can be checked.
        EventInfo info;
        info.ID = 999;
        info.ObjectID = 21;
        // Works on a copy, so processing cannot alter the command held in the registry.
        info.Command = std::make_shared<Command>(*AudioCommandRegistry::GetTrigger(resume));
        EXPECT_FALSE(engine.GetEventsManager().ProcessTriggerEvent(info)) << "tried again next update";
        // The refused resume must not cut the pause short either; the sound stays Pausing until
        // its own updates finish it.
        EXPECT_EQ(sound.GetPlayState(), ESoundPlayState::Pausing);
    });
}
