/*
 * Checks how the command registry turns a project's YAML file into triggers, and what it keeps or
 * reports when the input is bad. The fixture puts a SoundConfig and a mesh collider into the asset
 * manager, as a right and a wrong target for actions. Load then writes the file and calls Init,
 * and the tests look at the result through Trigger or the static functions of
 * AudioCommandRegistry. The active registry is static state that outlasts a test, so the fixture's
 * destructor shuts it down.
 */
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Asset/MeshColliderAsset.h"
#include "Tovin/Audio/AudioCommandRegistry.h"
#include "Tovin/Project/Project.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Audio::EActionContext;
using Audio::EActionType;

namespace {

// Takes the expected IDs from zlib's CRC-32, so they do not come from the code under test.
uint32_t ZlibCrc(const std::string& text)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

class AudioCommandRegistryTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so m_Project exists when m_Active is built
    // from it, and the project is active before the body adds its assets.
    AudioCommandRegistryTest() : m_Active(m_Project)
    {
        Ref<SoundConfig> config = SoundConfig::Create();
        AssetManager::AddMemoryOnlyAsset(config);
        m_Config = config;
        m_Sound = config->Handle;
        Ref<MeshColliderAsset> other = Ref<MeshColliderAsset>::Create();
        AssetManager::AddMemoryOnlyAsset(other);
        m_Other = other->Handle;
    }
    ~AudioCommandRegistryTest() override { AudioCommandRegistry::Shutdown(); }

    // Writes the project's registry file and reads it into a fresh active registry.
    const Ref<AudioCommandRegistry>& Load(const std::string& text)
    {
        m_Project.Write("AudioCommandsRegistry.tvr", text);
        // The same registry object is passed on every call, so a second Load in one test shows
        // what a new read does to the triggers already there.
        AudioCommandRegistry::Init(m_Registry);
        return m_Registry;
    }

    // Looks the trigger up by the ID of its name and gives null if there is none. The pointer
    // leads into the registry's own map, so do not hold it across another Load.
    const Audio::TriggerCommand* Trigger(const char* name) const
    {
        auto it = m_Registry->GetTriggers().find(Audio::CommandID(name).ID);
        return it != m_Registry->GetTriggers().end() ? &it->second : nullptr;
    }

    std::string Play(AssetHandle handle) const { return "{Type: Play, Target: " + std::to_string(handle) + "}"; }

    TestProject m_Project;
    ActiveEditorProject m_Active;
    Ref<AudioCommandRegistry> m_Registry = Ref<AudioCommandRegistry>::Create();
    Ref<SoundConfig> m_Config;
    AssetHandle m_Sound = 0;
    AssetHandle m_Other = 0;
};

TEST(AudioCommandID, IsTheStandardCrcOfTheName)
{
    // The CRC of no bytes is 0, so an empty name and a default-built ID are the same value.
    EXPECT_EQ(Audio::CommandID("").ID, 0u);
    EXPECT_EQ(Audio::CommandID().ID, 0u);
    EXPECT_EQ(Audio::CommandID("PlayHum").ID, ZlibCrc("PlayHum"));
    EXPECT_NE(Audio::CommandID("Fire"), Audio::CommandID("fire"));
}

TEST_F(AudioCommandRegistryTest, ACopiedTriggerHoldsItsTargets)
{
    Audio::TriggerCommand trigger;
    trigger.Actions = { { EActionType::Play, m_Config }, { EActionType::Stop, m_Config } };
    // Taken while the trigger already holds its two references, so the copy must add exactly two
    // more, and the count must fall back once the copy is destroyed.
    const uint32_t before = m_Config->GetRefCount();
    {
        auto copy = std::make_shared<Audio::Command>(trigger);
        EXPECT_EQ(m_Config->GetRefCount(), before + 2);
        EXPECT_EQ(copy->index(), 1u);
    }
    EXPECT_EQ(m_Config->GetRefCount(), before);
}

TEST_F(AudioCommandRegistryTest, ReadsTriggersByNameAndTheLastOfANameWins)
{
    Load("Triggers:\n"
         "  - {DebugName: A, Actions: [" + Play(m_Sound) + "]}\n"
         "  - {DebugName: A, Actions: [{Type: Stop, Target: " + std::to_string(m_Sound) + ", Context: Global}, " + Play(m_Sound) + "]}\n");
    // Both entries are named A and so share one ID. The second replaces the first as a whole: the
    // result has the two actions Stop and Play, not three actions and not the lone Play.
    ASSERT_EQ(m_Registry->GetTriggers().size(), 1u);
    const Audio::TriggerCommand* a = Trigger("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(m_Registry->GetTriggers().begin()->first, ZlibCrc("A"));
    ASSERT_EQ(a->Actions.size(), 2u);
    EXPECT_EQ(a->Actions[0].Type, EActionType::Stop);
    EXPECT_EQ(a->Actions[0].Context, EActionContext::Global);
    EXPECT_EQ(a->Actions[0].Target, m_Config);
    EXPECT_TRUE(AudioCommandRegistry::DoesCommandExist(0, Audio::CommandID("A")));
    EXPECT_EQ(AudioCommandRegistry::GetTrigger(Audio::CommandID("A")), a);
}

// The first three entries have no name, an empty one and a list in its place; each is reported
// once, and the list also logs a conversion error. Bare has a name but no Actions, which is enough
// to be stored.
TEST_F(AudioCommandRegistryTest, TriggersWithoutANameAreSkipped)
{
    LogCapture log;
    Load("Triggers:\n"
         "  - {Actions: [" + Play(m_Sound) + "]}\n"
         "  - {DebugName: '', Actions: []}\n"
         "  - {DebugName: [x]}\n"
         "  - {DebugName: Bare}\n");
    EXPECT_EQ(log.Count("Tried to load invalid command. Command must have a DebugName, or an ID!"), 3u);
    EXPECT_NE(log.ConsoleText().find("bad conversion"), std::string::npos);
    ASSERT_EQ(m_Registry->GetTriggers().size(), 1u);
    ASSERT_TRUE(Trigger("Bare"));
    EXPECT_TRUE(Trigger("Bare")->Actions.empty());
}

// Keys and words are matched with their case. The key "type" is ignored, so its Stop is lost and
// Play results, and "global" falls back to GameObject. The two fields fall back separately:
// "Dance" becomes Play while the Global beside it is still read.
TEST_F(AudioCommandRegistryTest, TypeAndContextWordsOutsideTheTablesReadAsPlayAndGameObject)
{
    struct Case {
        std::string Action;
        EActionType Type;
        EActionContext Context;
    };
    const std::string target = "Target: " + std::to_string(m_Sound);
    const std::vector<Case> cases = {
        { "{" + target + "}", EActionType::Play, EActionContext::GameObject },
        { "{type: Stop, " + target + "}", EActionType::Play, EActionContext::GameObject },
        { "{Type: play, " + target + ", Context: global}", EActionType::Play, EActionContext::GameObject },
        { "{Type: Dance, " + target + ", Context: Global}", EActionType::Play, EActionContext::Global },
        { "{Type: ResumeAll}", EActionType::ResumeAll, EActionContext::GameObject },
        { "{Type: PostTrigger, " + target + ", Context: GameObject}", EActionType::PostTrigger, EActionContext::GameObject },
    };
    std::string text = "Triggers:\n  - DebugName: T\n    Actions:\n";
    for (const Case& c : cases)
        text += "      - " + c.Action + "\n";
    Load(text);
    const Audio::TriggerCommand* trigger = Trigger("T");
    ASSERT_TRUE(trigger);
    ASSERT_EQ(trigger->Actions.size(), cases.size());
    // Every case became one list item in the same order, so action i belongs to case i.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Action);
        EXPECT_EQ(trigger->Actions[i].Type, cases[i].Type);
        EXPECT_EQ(trigger->Actions[i].Context, cases[i].Context);
        EXPECT_FALSE(trigger->Actions[i].Handled);
    }
}

// A bad target costs only the target: the action stays in its place, so A still has two actions.
// An Actions value that is not a list costs all the actions but not the trigger. D comes last to
// show that the entries before it do not stop the reading.
TEST_F(AudioCommandRegistryTest, ActionsWithoutAUsableTargetAreStoredWithoutOne)
{
    LogCapture log;
    Load("Triggers:\n"
         "  - {DebugName: A, Actions: [{Type: Play}, {Type: Play, Target: " + std::to_string(m_Other) + "}]}\n"
         "  - {DebugName: B, Actions: [{Type: Play, Target: abc}]}\n"
         "  - {DebugName: C, Actions: {Type: Play}}\n"
         "  - {DebugName: D, Actions: [" + Play(m_Sound) + "]}\n");
    EXPECT_TRUE(log.Contains("[AssetManager] Tried to load invalid asset SoundConfig."));
    EXPECT_TRUE(log.Contains("Audio command 'A': action 1 Target " + std::to_string(m_Other) +
                             " is a MeshCollider, not a SoundConfig; stored without a target"));
    EXPECT_TRUE(log.Contains("Audio command 'B': action 0 Target 'abc' is not an asset handle; stored without a target"));
    EXPECT_TRUE(log.Contains("Audio command 'C': Actions is not a list; stored without actions"));
    ASSERT_EQ(m_Registry->GetTriggers().size(), 4u);
    ASSERT_EQ(Trigger("A")->Actions.size(), 2u);
    EXPECT_FALSE(Trigger("A")->Actions[0].Target);
    EXPECT_FALSE(Trigger("A")->Actions[1].Target);
    EXPECT_FALSE(Trigger("B")->Actions[0].Target);
    EXPECT_TRUE(Trigger("C")->Actions.empty());
    EXPECT_EQ(Trigger("D")->Actions[0].Target, m_Config);
}

// Kept is loaded once and not again between the cases, so each rejected file has to leave it
// alone. The first four texts can be parsed but hold no list under Triggers; the last is broken
// YAML and gets a different message.
TEST_F(AudioCommandRegistryTest, ARejectedFileLeavesTheRegistryAsItWas)
{
    Load("Triggers: [{DebugName: Kept}]\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "Other: 1\n", "CommandRegistry appears to be corrupted!" },
        { "just text\n", "CommandRegistry appears to be corrupted!" },
        { "Triggers: {DebugName: X}\n", "CommandRegistry appears to be corrupted!" },
        { "", "CommandRegistry appears to be corrupted!" },
        { "Triggers: [ {DebugName: X\n", "is not valid YAML: " },
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        // A new capture for each case, so that a message from an earlier case cannot satisfy the
        // check.
        LogCapture log;
        Load(text);
        EXPECT_TRUE(log.Contains(message));
        ASSERT_EQ(m_Registry->GetTriggers().size(), 1u);
        EXPECT_TRUE(Trigger("Kept"));
    }
}

TEST_F(AudioCommandRegistryTest, AMissingFileOrADirectoryChangesNothingSilently)
{
    LogCapture log;
    // The first Init finds no file, the second a directory of that name. Neither logs anything,
    // and the registry still becomes the active one.
    AudioCommandRegistry::Init(m_Registry);
    std::filesystem::create_directories(m_Project.AssetDirectory() / "AudioCommandsRegistry.tvr");
    AudioCommandRegistry::Init(m_Registry);
    EXPECT_TRUE(m_Registry->GetTriggers().empty());
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(AudioCommandRegistry::GetActive(), m_Registry);
}

TEST_F(AudioCommandRegistryTest, DoesCommandExistNeedsALiveActiveRegistryAndAKnownKind)
{
    Load("Triggers: [{DebugName: A}]\n");
    const Audio::CommandID a("A");
    EXPECT_TRUE(AudioCommandRegistry::DoesCommandExist(0, a));
    // The ID is the same in all three calls; only kind 0 finds the trigger.
    EXPECT_FALSE(AudioCommandRegistry::DoesCommandExist(1, a));
    EXPECT_FALSE(AudioCommandRegistry::DoesCommandExist(4, a));
    // Shutdown ends the registry's time as the active one but does not empty it.
    AudioCommandRegistry::Shutdown();
    EXPECT_FALSE(AudioCommandRegistry::DoesCommandExist(0, a));
    EXPECT_EQ(m_Registry->GetTriggers().size(), 1u); // the contents stay

    AudioCommandRegistry::Init(m_Registry);
    EXPECT_TRUE(AudioCommandRegistry::DoesCommandExist(0, a));
    // Init does not keep the registry alive: once the fixture's reference is gone, GetActive gives
    // null and lookups answer false.
    m_Registry = nullptr; // destroyed while active
    EXPECT_FALSE(AudioCommandRegistry::DoesCommandExist(0, a));
    EXPECT_FALSE(AudioCommandRegistry::GetActive());
}

} // namespace
