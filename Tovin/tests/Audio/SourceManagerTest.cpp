/*
 * Exercises the slots that hold playing sounds and the manager that fills, releases and recycles
 * them. The fixture sets up a small project on disk, 32 slots and a queue of free ids. A test
 * takes an id, calls InitializeSource with a config naming an asset, looks at the sound placed in
 * the slot and gives the id back with ReleaseSource. Releasing uninitializes the sound but leaves
 * the object in its slot, which is why tests still read it afterwards. File sources, sound-graph
 * sources, the spatializer and the reverb send are covered.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <deque>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "Audio/AudioFiles.h"
#include "Audio/AudioTestGraph.h"
#include "Support/AssetFixtures.h"
#include "Support/AudioAnalysis.h"
#include "Support/LogCapture.h"
#include "Support/SoundGraphFixtures.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/DSP/Reverb.h"
#include "Tovin/Audio/ResourceManager.h"
#include "Tovin/Audio/Sound.h"
#include "Tovin/Audio/SoundGraphSound.h"
#include "Tovin/Audio/SoundGraphSource.h"
#include "Tovin/Audio/SoundObject.h"
#include "Tovin/Audio/SourceManager.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"
#include "Tovin/SoundGraph/SoundGraphCache.h"

using namespace Tovin;
using namespace Tovin::Audio;
using namespace Tovin::Testing;

namespace {

constexpr uint32_t SlotCount = 32;

// A sound that counts its destructions.
struct CountedSound : Sound {
    // Holds a reference, so the count survives the object; the counter must outlive each sound
    // that is given it.
    explicit CountedSound(int& destroyed) : Destroyed(destroyed) {}
    ~CountedSound() override { ++Destroyed; }
    int& Destroyed;
};

// An editor project holding one short tone (handle 300), a sound-graph asset (301) and a file that is no sound
// (303), an engine on the
// manual null device and a source manager over 32 slots whose indices are queued in order.
struct SourceFixture {
    // The files and the registry are written before the project is made active, so that handles
    // 300, 301 and 303 can be looked up from then on.
    SourceFixture()
    {
        std::filesystem::create_directories(Project.AssetDirectory());
        WriteSoundFile(Project.AssetDirectory() / "Tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1,
                       Sine(440.0, 48000, 4800, 1));
        // The graph file is empty; for this asset the registry entry gives the type.
        WriteBytes(Project.AssetDirectory() / "Wind.sound_graph", {});
        // A RIFF tag followed by three stray bytes: it begins like a WAV but has no usable header.
        WriteBytes(Project.AssetDirectory() / "Broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
        Project.WriteRegistry({{300, "Tone.wav", "Audio"}, {301, "Wind.sound_graph", "SoundGraphSound"},
                               {303, "Broken.wav", "Audio"}});
        Active = std::make_unique<ActiveEditorProject>(Project);
        // The manager was constructed on this list while it was still empty and works on the slots
        // added here. Ids are queued in ascending order, so the first one taken from a new fixture
        // is 0.
        for (uint32_t index = 0; index < SlotCount; ++index) {
            Slots.push_back(std::make_unique<SoundObject>());
            Slots.back()->SlotIndex = int32_t(index);
            Manager.AddFreeSourceId(index);
        }
        Manager.Initialize();
    }
    // Runs before the members are destroyed, so the sources are let go while the engine, the
    // resources and the slots still exist.
    ~SourceFixture() { Manager.ReleaseAllSources(); }

    Ref<SoundConfig> Config(AssetHandle handle, bool spatial = false, float reverbSend = 0.0f) const
    {
        Ref<SoundConfig> config = SoundConfig::Create();
        config->DataSourceAsset = handle;
        config->SpatializationEnabled = spatial;
        config->MasterReverbSend = reverbSend;
        return config;
    }

    // Takes up to count ids in queue order and returns fewer when the queue runs dry. The count is
    // tested first, so no id is taken and then dropped.
    std::deque<uint32_t> Take(uint32_t count)
    {
        std::deque<uint32_t> taken;
        uint32_t id = 0;
        for (uint32_t i = 0; i < count && Manager.GetFreeSourceId(id); ++i)
            taken.push_back(id);
        return taken;
    }

    // The order of the members matters: Resources needs Engine, and Manager needs Slots and
    // Resources. Destruction runs the other way, with Manager first and Project last.
    TestProject Project;
    std::unique_ptr<ActiveEditorProject> Active;
    ManualAudioEngine Engine;
    ResourceManager Resources{&Engine.Binding()};
    SourceManager::SlotList Slots;
    SourceManager Manager{Slots, Resources};
};

// Half open: Range(0, 6) yields 0 to 5. last must not be below first, as the difference is
// unsigned.
std::deque<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::deque<uint32_t> ids(last - first);
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

} // namespace

TEST(SoundObject, ReplacingOrDroppingTheSoundDestroysItAndASharedConfigOutlivesTheSlot)
{
    int destroyed = 0;
    Ref<SoundConfig> config = SoundConfig::Create();
    {
        SoundObject slot;
        EXPECT_EQ(slot.SlotIndex, -1);
        EXPECT_EQ(slot.GetSound(), nullptr);
        auto first = std::make_unique<CountedSound>(destroyed);
        // Kept as a raw pointer because the move empties first, yet the returned pointer still has
        // to be compared.
        ISound* stored = first.get();
        EXPECT_EQ(slot.SetSound(std::move(first)), stored);
        EXPECT_EQ(destroyed, 0);
        // Storing a second sound destroys the first at once, so the count rises to 1 before the
        // slot itself ends.
        slot.SetSound(std::make_unique<CountedSound>(destroyed));
        EXPECT_EQ(destroyed, 1);
        slot.Config = config;
    }
    EXPECT_EQ(destroyed, 2);
    // Only the local reference is left, so the slot gave up its own when it was destroyed.
    EXPECT_EQ(config->GetRefCount(), 1u);
}

TEST(SourceManager, FreedSlotsComeBackOnlyAfterEveryEarlierFreeOne)
{
    SourceFixture fixture;
    EXPECT_EQ(fixture.Take(6), Range(0, 6));
    // Released out of numeric order, to show that ids queue by time of release and are not sorted:
    // 6 to 31, then 5, then 2.
    fixture.Manager.ReleaseSource(5);
    fixture.Manager.ReleaseSource(2);
    std::deque<uint32_t> expected = Range(6, SlotCount);
    expected.push_back(5);
    expected.push_back(2);
    EXPECT_EQ(fixture.Manager.GetFreeSourceIDs(), expected);
    // Asks for 32 ids but only 28 are free, so this also drains the queue for the check below.
    EXPECT_EQ(fixture.Take(SlotCount), expected);
    // 99 is a marker: a failed call must leave the caller's variable untouched.
    uint32_t id = 99;
    EXPECT_FALSE(fixture.Manager.GetFreeSourceId(id));
    EXPECT_EQ(id, 99u);
}

TEST(SourceManager, AFileSourceIsSpatializedAndSentToTheReverbUntilReleased)
{
    SourceFixture fixture;
    DSP::Reverb reverb;
    ASSERT_TRUE(reverb.Initialize(fixture.Engine.Binding().GetEndpoint(), true));
    // Set before the source is made, since the send to the reverb is expected right after
    // InitializeSource.
    fixture.Manager.SetMasterReverb(&reverb);
    const uint32_t id = fixture.Take(1).front();

    ASSERT_TRUE(fixture.Manager.InitializeSource(id, fixture.Config(300, true, 0.5f)));
    auto* sound = dynamic_cast<Sound*>(fixture.Slots[id]->GetSound());
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->IsInitialized());
    EXPECT_NE(fixture.Manager.GetSpatializer().GetSource(int32_t(id)), nullptr);
    // One send on the effect bus, and the next check shows it is the very object the sound reports
    // as its reverb send.
    ASSERT_EQ(sound->GetEffectBus()->GetSends().size(), 1u);
    EXPECT_EQ(sound->GetReverbSend(), sound->GetEffectBus()->GetSends().front().get());

    fixture.Manager.ReleaseSource(id);
    EXPECT_EQ(fixture.Manager.GetSpatializer().GetSource(int32_t(id)), nullptr);
    EXPECT_EQ(fixture.Slots[id]->GetSound(), sound); // stays until the next source replaces it
    // Release ends the sound's resources but not the object, so this pointer may still be read.
    EXPECT_FALSE(sound->IsInitialized());
    EXPECT_EQ(fixture.Manager.GetFreeSourceIDs().back(), id);

    // Without spatialization the spatializer never hears of the slot.
    ASSERT_TRUE(fixture.Manager.InitializeSource(1, fixture.Config(300)));
    EXPECT_NE(fixture.Slots[1]->GetSound(), nullptr);
    // Counts the whole spatializer, so it also shows that the source released above left nothing
    // behind.
    EXPECT_EQ(fixture.Manager.GetSpatializer().GetSourceCount(), 0u);
    fixture.Manager.ReleaseSource(1);
}

TEST(SourceManager, SourcesThatCannotBeMadeFail)
{
    SourceFixture fixture;
    // Created after the fixture, so output from the setup is not counted.
    LogCapture log;
    // A handle the project lacks: the new sound stays in the slot, uninitialized.
    EXPECT_FALSE(fixture.Manager.InitializeSource(3, fixture.Config(999)));
    ASSERT_NE(fixture.Slots[3]->GetSound(), nullptr);
    EXPECT_FALSE(static_cast<Sound*>(fixture.Slots[3]->GetSound())->IsInitialized());

    // A file that does not decode: one error line with the sound and the decoder's reason.
    EXPECT_FALSE(fixture.Manager.InitializeSource(5, fixture.Config(303)));
    const std::string broken = (fixture.Project.AssetDirectory() / "Broken.wav").string();
    // The text stops after the colon, where the decoder's reason begins, and the count makes sure
    // the failure is logged once.
    EXPECT_EQ(log.Count("error: [Audio] Sound 303 ('" + broken + "') cannot be decoded: "), 1u) << log.Text();

    // A sound graph: nothing is put into the slot.
    EXPECT_FALSE(fixture.Manager.InitializeSource(4, fixture.Config(301)));
    EXPECT_EQ(fixture.Slots[4]->GetSound(), nullptr);
    EXPECT_NE(log.ConsoleText().find(
                  "error: SourceManager::InitializeSource. Failed to initialize source, SoundGraph has to be built."),
              std::string::npos)
        << log.ConsoleText();

    // 32 is the first index past the slots. A bad index throws, unlike a source that cannot be
    // made, which returns false.
    EXPECT_THROW(fixture.Manager.InitializeSource(SlotCount, fixture.Config(300)), std::out_of_range);
    EXPECT_THROW(fixture.Manager.ReleaseSource(SlotCount), std::out_of_range);
}

TEST(SourceManager, ReleasingAllQueuesEachSlotOnceAndEndsTheSpatializer)
{
    SourceFixture fixture;
    fixture.Take(3);
    ASSERT_TRUE(fixture.Manager.InitializeSource(0, fixture.Config(300, true)));
    ASSERT_TRUE(fixture.Manager.InitializeSource(2, fixture.Config(300, true)));
    fixture.Manager.ReleaseSource(1);

    fixture.Manager.ReleaseAllSources();
    // Ids 3 to 31 were never taken and stay in front. Slot 1 was released earlier and must not be
    // queued again; 0 and 2 follow in slot order.
    std::deque<uint32_t> expected = Range(3, SlotCount);
    expected.push_back(1);
    expected.push_back(0);
    expected.push_back(2);
    EXPECT_EQ(fixture.Manager.GetFreeSourceIDs(), expected);
    // Releasing everything also shuts the spatializer down. The fixture's destructor then calls
    // ReleaseAllSources a second time, so that call has to cope with finished slots.
    EXPECT_FALSE(fixture.Manager.GetSpatializer().IsInitialized());
    EXPECT_FALSE(static_cast<Sound*>(fixture.Slots[0]->GetSound())->IsInitialized());
}

TEST(SourceManager, SoundGraphSourcesPlayTheirAssetsGraphOrTheCachedOne)
{
    const std::vector<uint8_t> bytes = WriteSoundPrototype(*VoicePrototype());
    // Connects a node that is not there: builds no graph.
    Ref<SoundGraph::Prototype> broken = VoicePrototype();
    // The name is what the console line of the last case is matched against.
    broken->DebugName = "Broken";
    broken->Connections.push_back(SoundConnection(0, UUID(99), "Out", UUID(3), "Value"));

    struct Case {
        const char* What;
        // Null means the asset has no prototype in memory, which leaves the cached file as the
        // only source of a graph.
        Ref<SoundGraph::Prototype> Loaded;
        std::string CachedName; // a file of that name is stored when the case plays
        bool Spatial;
        bool Plays;
        std::string Console; // the console line that says why not
    };
    for (const Case& each :
         {Case{"loaded prototype", VoicePrototype(), "", false, true, ""},
          Case{"stored cache file", nullptr, "sound_graph_cache_Voice", false, true, ""},
          Case{"spatialized", VoicePrototype(), "", true, true, ""},
          Case{"no prototype, no file", nullptr, "sound_graph_cache_Missing", false, false,
               "error: SourceManager::InitializeSource. Failed to initialize source, SoundGraph has to be built."},
          Case{"builds nothing", broken, "", false, false,
               "error: SourceManager::InitializeSource. Failed to initialize source, SoundGraph 'Broken' could not be built."}}) {
        SourceFixture fixture;
        DSP::Reverb reverb;
        ASSERT_TRUE(reverb.Initialize(fixture.Engine.Binding().GetEndpoint(), true));
        fixture.Manager.SetMasterReverb(&reverb);
        // The file is written only for a case that should play. The missing-file case keeps its
        // cache path but finds nothing there.
        if (!each.CachedName.empty() && each.Plays) {
            const std::filesystem::path cache = fixture.Project.Directory() / "Cache" / "SoundGraph";
            std::filesystem::create_directories(cache);
            WriteBytes(cache / each.CachedName, bytes);
        }
        Ref<SoundGraphAsset> asset = Ref<SoundGraphAsset>::Create();
        asset->Prototype = each.Loaded;
        if (!each.CachedName.empty())
            asset->CachedPrototype = "Cache/SoundGraph/" + each.CachedName;
        // Gives the asset a handle without a file or a registry entry, so each case can shape it
        // freely.
        const AssetHandle handle = AssetManager::AddMemoryOnlyAsset(asset);
        LogCapture log;
        const uint32_t id = fixture.Take(1).front();
        EXPECT_EQ(fixture.Manager.InitializeSource(id, fixture.Config(handle, each.Spatial, 0.3f)), each.Plays) << each.What;
        // The cache gets a directory only when a prototype has to be read from it; with a loaded
        // one it stays unset, even if the graph then fails to build.
        EXPECT_EQ(fixture.Manager.GetCache().GetCacheDirectory().empty(), bool(each.Loaded)) << each.What;
        if (!each.Plays) {
            EXPECT_NE(log.ConsoleText().find(each.Console), std::string::npos) << each.What << log.ConsoleText();
            // A failed source still holds its id, so it is released like any other and must reach
            // the back of the queue.
            fixture.Manager.ReleaseSource(id);
            EXPECT_EQ(fixture.Manager.GetFreeSourceIDs().back(), id) << each.What;
            continue;
        }
        auto* sound = dynamic_cast<SoundGraphSound*>(fixture.Slots[id]->GetSound());
        ASSERT_NE(sound, nullptr) << each.What;
        // Holds in the cache case too, where the asset began with none: the prototype that was
        // read is stored in the asset.
        EXPECT_TRUE(asset->Prototype) << each.What;
        EXPECT_TRUE(sound->GetSource()->GetGraph()) << each.What;
        EXPECT_EQ(fixture.Manager.GetSpatializer().GetSource(int32_t(id)) != nullptr, each.Spatial) << each.What;
        ASSERT_NE(sound->GetReverbSend(), nullptr) << each.What;
        // Output 1 of the splitter carries the send. The level is passed on unchanged, hence the
        // exact comparison.
        EXPECT_EQ(sound->GetReverbSend()->Splitter->GetOutputBusVolume(1), 0.3f) << each.What;
        if (!each.Spatial) { // a spatialized one is pulled once it has a position
            // Play, one update and one rendered block of 480 frames are run in this order before
            // the source is expected to report that it plays.
            sound->Play();
            sound->Update(0.01f);
            fixture.Engine.Render(480);
            EXPECT_TRUE(sound->GetSource()->IsPlaying()) << each.What;
        }
        fixture.Manager.ReleaseSource(id);
        // The slot still owns the sound after its release, so the pointer is valid here.
        EXPECT_FALSE(sound->IsInitialized()) << each.What;
    }
}
