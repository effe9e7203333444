/*
 * Checks how the resource manager finds sound data: in a packed bank, in memory after a preload,
 * or in the asset's own file. The fixture writes a small project in which the bank holds two of
 * three registered sounds, and each test calls LoadSoundBank itself when it needs the bank.
 * Runtime mode removes the fallback to asset files. The later tests follow the data from a
 * trigger's Play actions through sound configs and sound graphs to the handles that get preloaded.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "Audio/AudioTestGraph.h"
#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Support/SoundFixtures.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"
#include "Tovin/Audio/AudioCommandRegistry.h"
#include "Tovin/Audio/MiniAudio/MiniAudioSound.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Audio/ResourceManager.h"
#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Core/RuntimeMode.h"
#include "Tovin/Serialization/StreamReader.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Audio::CommandID;

namespace {

constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr uint64_t Short = 100; // 2 s, in the bank
constexpr uint64_t Long = 101;  // 12 s, in the bank
constexpr uint64_t Loose = 102; // 11 s, only its asset file

// Takes the whole stream in one read, so the reader must still be at its start.
std::vector<uint8_t> ReadAll(StreamReader& reader)
{
    std::vector<uint8_t> bytes(reader.GetStreamSize());
    reader.ReadData(reinterpret_cast<char*>(bytes.data()), bytes.size());
    return bytes;
}

// Turns runtime mode on for a scope, so a failed ASSERT that returns early still turns it off. The
// mode is global, and the destructor sets it to false whatever it was before.
struct PlayerMode {
    PlayerMode() { RuntimeMode::SetIsRuntime(true); }
    ~PlayerMode() { RuntimeMode::SetIsRuntime(false); }
};

class ResourceManagerTest : public ::testing::Test {
protected:
    ResourceManagerTest()
    {
        // The threshold is shared by the whole process, so the old value is kept for the
        // destructor. At 10 s the 2 s sound falls below it and the 11 s and 12 s sounds lie above
        // it.
        m_Threshold = MiniAudioEngine::GetStreamingThreshold();
        MiniAudioEngine::SetStreamingThreshold(10.0);
    }
    ~ResourceManagerTest() override
    {
        // Runs in the destructor body, while m_Registry and the project are still alive, and also
        // after tests that never called LoadTrigger.
        AudioCommandRegistry::Shutdown();
        MiniAudioEngine::SetStreamingThreshold(m_Threshold);
    }

    // The sounds' files and registry, written before the manager reads the registry.
    bool WriteProject()
    {
        // At 8000 Hz, 16000 frames last 2 s and the 88000 frames of the next file last 11 s. The
        // returned bytes are kept to compare with what the manager reads back.
        m_ShortBytes = WriteTone(m_Project.AssetDirectory() / "Short.wav", Wav16, 8000, 1, 16000);
        m_LooseBytes = WriteTone(m_Project.AssetDirectory() / "Loose.wav", Wav16, 8000, 1, 88000);
        // Long.wav is registered but never written, so the bank is the one place where Long has
        // data.
        m_Project.WriteRegistry({ { Short, "Short.wav", "Audio" }, { Long, "Long.wav", "Audio" }, { Loose, "Loose.wav", "Audio" } });
        // The entry for Long states 12 s over 4000 filler bytes, far less than 12 s of 16-bit mono
        // at 8000 Hz (192000 bytes). A decision to stream it must therefore come from the entry's
        // stated duration, not from the data.
        PackedBank({ { { Short, 0, 0, 2.0, 8000, 16, 1, m_ShortBytes.size() }, m_ShortBytes },
                     { { Long, 0, 0, 12.0, 8000, 16, 1, 4000 }, std::vector<uint8_t>(4000, 7) } })
            .WriteTo(BankPath());
        // The constant result lets the call serve as the initializer of m_Written.
        return true;
    }

    std::filesystem::path BankPath() const { return m_Project.AssetDirectory() / "SoundBank.tsb"; }

    Ref<SoundConfig> AddConfig(AssetHandle source)
    {
        Ref<SoundConfig> config = SoundConfig::Create();
        config->DataSourceAsset = source;
        AssetManager::AddMemoryOnlyAsset(config);
        return config;
    }
    // Builds one action in YAML flow style, so a config with handle 55 gives {Type: Play, Target:
    // 55}.
    static std::string Play(const Ref<SoundConfig>& config)
    {
        return "{Type: Play, Target: " + std::to_string(uint64_t(config->Handle)) + "}";
    }

    // Two Play actions of one sound config whose source is the short sound, a Stop, and Plays of configs
    // without a source and with a source that is no audio file.
    void LoadTrigger()
    {
        const Ref<SoundConfig> shortSound = AddConfig(Short);
        const Ref<SoundConfig> none = AddConfig(0);
        // The source is a real asset of the wrong type, a sound config, so a handle that merely
        // resolves is not enough.
        const Ref<SoundConfig> notAudio = AddConfig(shortSound->Handle);
        // Tests index these actions: 0 and 2 play the short sound, 1 stops, 3 has no source and 4
        // has a source that is no audio. Keep the order.
        m_Project.Write("AudioCommandsRegistry.tvr", "Triggers:\n  - {DebugName: PlayTwice, Actions: [" + Play(shortSound) +
                                                         ", {Type: Stop}, " + Play(shortSound) + ", " + Play(none) + ", " +
                                                         Play(notAudio) + "]}\n");
        AudioCommandRegistry::Init(m_Registry);
    }

    TestProject m_Project;
    std::vector<uint8_t> m_ShortBytes;
    std::vector<uint8_t> m_LooseBytes;
    // Members are initialized in declaration order, so this call writes the files after m_Project
    // exists and before m_Active makes the project active. It also fills the two byte vectors,
    // which must be declared above it. m_Resources comes last and is thus destroyed first, ahead
    // of the engine and the project.
    bool m_Written = WriteProject();
    ActiveEditorProject m_Active { m_Project };
    ManualAudioEngine m_Layer;
    Ref<AudioCommandRegistry> m_Registry = Ref<AudioCommandRegistry>::Create();
    double m_Threshold = 0.0;
    Audio::ResourceManager m_Resources;
};

TEST_F(ResourceManagerTest, ReleasingSaysWhatWasHeld)
{
    LogCapture log;
    m_Resources.LoadSoundBank();
    ASSERT_TRUE(m_Resources.GetSoundBank());
    EXPECT_TRUE(m_Resources.GetSoundBank()->IsLoaded());
    m_Resources.ReleaseSoundBank();
    EXPECT_FALSE(m_Resources.GetSoundBank());
    EXPECT_TRUE(log.ConsoleText().find("Sound Bank '" + BankPath().string() + "' has been unloaded.") != std::string::npos)
        << log.ConsoleText();

    // With no file at the path, loading leaves no bank, and releasing then reports that nothing
    // was loaded.
    std::filesystem::remove(BankPath());
    log.Clear();
    m_Resources.LoadSoundBank();
    EXPECT_FALSE(m_Resources.GetSoundBank());
    m_Resources.ReleaseSoundBank();
    EXPECT_TRUE(log.ConsoleText().find("No sounds were unloaded with Sound Bank because none has been loaded.") !=
                std::string::npos) << log.ConsoleText();
}

TEST_F(ResourceManagerTest, AnythingButABankFileAtThePathLeavesNoBank)
{
    std::filesystem::remove(BankPath());
    // A directory passes a plain existence test, so loading has to cope with a path that exists
    // but is no file.
    std::filesystem::create_directory(BankPath());
    EXPECT_NO_THROW(m_Resources.LoadSoundBank());
    EXPECT_FALSE(m_Resources.GetSoundBank());

    std::filesystem::remove(BankPath());
    // The relative target is resolved in the link's own directory, so following it never ends and
    // the system reports an error. Loading must turn that into a log message, not an exception.
    std::filesystem::create_symlink(BankPath().filename(), BankPath()); // a link to itself
    LogCapture log;
    EXPECT_NO_THROW(m_Resources.LoadSoundBank());
    EXPECT_FALSE(m_Resources.GetSoundBank());
    EXPECT_TRUE(log.ConsoleText().find("Sound bank '" + BankPath().string() + "' could not be read: ") != std::string::npos)
        << log.ConsoleText();
}

TEST_F(ResourceManagerTest, LongSoundsStreamAndAreNeverHeldInMemory)
{
    m_Resources.LoadSoundBank();
    EXPECT_FALSE(m_Resources.ShouldStream(Short));
    EXPECT_TRUE(m_Resources.ShouldStream(Long));
    EXPECT_FALSE(m_Resources.ShouldStream(Loose)); // the bank does not know it
    // True means that nothing is left to do: a streamed sound counts as handled although no bytes
    // are held, as the zero count shows.
    EXPECT_TRUE(m_Resources.PreloadSound(Long));
    EXPECT_EQ(m_Resources.GetPreloadedCount(), 0u);
    EXPECT_FALSE(m_Resources.PreloadSound(Loose));

    m_Resources.ReleaseSoundBank();
    // With the bank released, the length comes from Loose.wav, and 11 s exceeds the 10 s
    // threshold. Player mode below takes that file away, and the answer turns to false.
    EXPECT_TRUE(m_Resources.ShouldStream(Loose)); // its own file, outside the player
    EXPECT_FALSE(m_Resources.PreloadSound(Short));
    PlayerMode player;
    EXPECT_FALSE(m_Resources.ShouldStream(Loose));
}

TEST_F(ResourceManagerTest, APreloadedSoundDecodesFromMemoryUntilUnloaded)
{
    m_Resources.LoadSoundBank();
    ASSERT_TRUE(m_Resources.PreloadSound(Short));
    EXPECT_TRUE(m_Resources.IsPreloaded(Short));
    // Gone from disk: a second preload that read again would fail.
    std::filesystem::remove(BankPath());
    EXPECT_TRUE(m_Resources.PreloadSound(Short));
    EXPECT_EQ(m_Resources.GetPreloadedCount(), 1u);

    const std::string name = std::to_string(Short);
    ASSERT_FALSE(std::filesystem::exists(name)); // no file of that name for the layer to fall back to
    {
        // The block destroys this sound before UnloadSound, so no decoder is left on the held
        // bytes.
        MiniAudio::SoundResource sound;
        ASSERT_TRUE(MiniAudio::InitSoundFromFile(sound, name.c_str(), Audio::Graph::SoundDecode));
        // The length is in the file's own frames: 2 s at 8000 Hz.
        EXPECT_EQ(MiniAudio::GetLength(sound), 16000u);
    }
    EXPECT_TRUE(m_Resources.UnloadSound(Short));
    // Unloading is about the end state, so a sound that was not held also gives true.
    EXPECT_TRUE(m_Resources.UnloadSound(Long)); // never preloaded
    EXPECT_EQ(m_Resources.GetPreloadedCount(), 0u);
    MiniAudio::SoundResource sound;
    // The same name now fails, which shows that the earlier decode was fed from the held bytes.
    EXPECT_FALSE(MiniAudio::InitSoundFromFile(sound, name.c_str(), Audio::Graph::SoundDecode));
}

TEST_F(ResourceManagerTest, ThePlayerReadsOnlyTheBank)
{
    m_Resources.LoadSoundBank();
    PlayerMode player;
    std::unique_ptr<StreamReader> reader = m_Resources.OpenFile(std::to_string(Short));
    ASSERT_TRUE(reader);
    EXPECT_EQ(ReadAll(*reader), m_ShortBytes);
    EXPECT_EQ(m_Resources.GetFileSize(std::to_string(Short)), m_ShortBytes.size());
    // Loose has a registered file, but the player must not fall back to it. "12x" must not be read
    // as handle 12, so the whole name has to be a number.
    for (const std::string name : { std::to_string(Loose), std::string("abc"), std::string("12x"), std::string() }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(m_Resources.OpenFile(name));
        EXPECT_EQ(m_Resources.GetFileSize(name), 0u);
    }
}

TEST_F(ResourceManagerTest, OutsideThePlayerASoundTheBankLacksIsReadFromItsFile)
{
    m_Resources.LoadSoundBank();
    const std::filesystem::path loose = m_Project.AssetDirectory() / "Loose.wav";
    // The same file is reached by its handle written as a number and by its full path.
    for (const std::string name : { std::to_string(Loose), loose.string() }) {
        SCOPED_TRACE(name);
        std::unique_ptr<StreamReader> reader = m_Resources.OpenFile(name);
        ASSERT_TRUE(reader);
        EXPECT_EQ(ReadAll(*reader), m_LooseBytes);
        EXPECT_EQ(m_Resources.GetFileSize(name), m_LooseBytes.size());
    }
    EXPECT_FALSE(m_Resources.OpenFile("999"));
    EXPECT_EQ(m_Resources.GetFileSize("999"), 0u);
}

TEST_F(ResourceManagerTest, ATriggerPreloadsEachSoundItPlaysOnce)
{
    LoadTrigger();
    m_Resources.LoadSoundBank();
    m_Resources.PreloadEventSources(CommandID("Unknown"));
    EXPECT_EQ(m_Resources.GetPreloadedCount(), 0u);

    const Audio::TriggerCommand* trigger = AudioCommandRegistry::GetTrigger(CommandID("PlayTwice"));
    ASSERT_TRUE(trigger);
    ASSERT_EQ(trigger->Actions.size(), 5u);
    EXPECT_EQ(Audio::ResourceManager::GetSourceHandles(trigger->Actions[0]), std::vector<AssetHandle> { Short });
    EXPECT_TRUE(Audio::ResourceManager::GetSourceHandles(trigger->Actions[3]).empty());
    EXPECT_TRUE(Audio::ResourceManager::GetSourceHandles(trigger->Actions[4]).empty());

    // A sound graph plays its waves: each once, without the empty handle.
    Ref<SoundGraphAsset> graph = Ref<SoundGraphAsset>::Create();
    graph->Waves = { Short, 0, Long, Short };
    AssetManager::AddMemoryOnlyAsset(graph);
    // This is a copy, so the new target below leaves the registered trigger as it was and the
    // graph's waves out of the later preload.
    Audio::TriggerAction graphAction = trigger->Actions[0];
    graphAction.Target = AddConfig(graph->Handle);
    std::vector<AssetHandle> waves = Audio::ResourceManager::GetSourceHandles(graphAction);
    // No order of the handles is promised, so they are sorted before the comparison; Short is 100
    // and Long is 101.
    std::sort(waves.begin(), waves.end());
    EXPECT_EQ(waves, (std::vector<AssetHandle> { Short, Long }));

    m_Resources.PreloadEventSources(CommandID("PlayTwice"));
    // Five actions lead to one held sound: two play Short, and the others yield no source.
    EXPECT_EQ(m_Resources.GetPreloadedCount(), 1u);
    EXPECT_TRUE(m_Resources.IsPreloaded(Short));

    m_Resources.UnloadEventSources(CommandID("PlayTwice"));
    EXPECT_EQ(m_Resources.GetPreloadedCount(), 0u);
}

} // namespace
