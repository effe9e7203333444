/*
 * Builds binary project files byte by byte, loads them through ProjectSerializer and checks what
 * reached the project and the global state: log tags, physics settings, physics layers and the
 * audio streaming threshold. Header and Layers write their sections in file order; a test
 * completes the file with a tag count and, where wanted, a listen address. The fixture keeps the
 * file in a temporary directory, where a Project.yaml beside it can change tags after the binary
 * part. As much of the checked state is global, several table-driven tests call SetUp again before
 * each case.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

#include "Support/ByteBuilder.h"
#include "Support/FileFixtures.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/PhysicsLayer.h"
#include "Tovin/Project/PhysicsSettings.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Project/ProjectSerializer.h"

using namespace Tovin;
using Tovin::Testing::ByteBuilder;

namespace {
    struct LayerEntry {
        std::string Name;
        // Written as one byte. With 1 the layer collides with itself, which puts its own bit into
        // its CollidesWith mask.
        uint8_t Self;
        std::vector<std::string> CollidesWith;
    };

    // The fixed part takes 52 bytes: magic 4, version 4, start scene 8, streaming threshold 8,
    // timestep 4, gravity 12 and three 4-byte integers. So the timestep lies at byte 24, gravity
    // at 28 and the layer count follows at 52. The offsets in the expected messages below rest on
    // this layout.
    ByteBuilder Header(const char* magic = "TDAT", uint32_t version = 1)
    {
        ByteBuilder bytes;
        // The explicit length keeps the terminating zero out of the file; magic must point to at
        // least four characters.
        bytes.Raw(std::string_view(magic, 4)).U32(version).U64(5).F64(30.0);
        bytes.F32(1.0f / 60.0f).F32(0.0f).F32(-9.81f).F32(0.0f).U32(2).U32(10).U32(5700);
        return bytes;
    }

    // Writes the count, then the names of all layers, then flag and collision names layer by layer
    // in the same order. With the names up front, a layer can collide with one listed after it.
    // The same builder is returned so that the caller can chain the tag count, which has to follow
    // even when it is 0.
    ByteBuilder& Layers(ByteBuilder& bytes, const std::vector<LayerEntry>& layers)
    {
        bytes.U32(uint32_t(layers.size()));
        for (const LayerEntry& layer : layers)
            bytes.Str(layer.Name);
        for (const LayerEntry& layer : layers) {
            bytes.U8(layer.Self).U32(uint32_t(layer.CollidesWith.size()));
            for (const std::string& name : layer.CollidesWith)
                bytes.Str(name);
        }
        return bytes;
    }

    ByteBuilder Golden() { return Testing::GoldenProject(); }

    // Tests one direction: whether the mask of a holds the bit of b. Each layer has its own mask,
    // so a mutual collision takes a second call with the arguments swapped.
    bool Collide(uint32_t a, uint32_t b)
    {
        return (PhysicsLayerManager::GetLayer(a).CollidesWith & PhysicsLayerManager::GetLayer(b).BitValue) != 0;
    }

    class ProjectSerializerTest : public testing::Test {
    protected:
        // Table-driven tests also call this by hand, so that a value read in one case cannot pass
        // for a value read in the next. It leaves the captured log and the files in m_Dir as they
        // are; a case clears or overwrites those itself.
        void SetUp() override
        {
            m_Tags = Log::GetTagFilterTable();
            Log::SetTagFilterTable(Log::DefaultTagFilterTable());
            PhysicsSettings::Get() = {};
            MiniAudioEngine::SetStreamingThreshold(0.0);
            m_Project = Ref<Project>::Create();
            m_StartScene = m_Project->Config.StartScene;
        }
        void TearDown() override { Log::SetTagFilterTable(m_Tags); }

        // Replaces the project file and loads it into the current m_Project. A false result covers
        // the companion too, so it does not by itself mean that the binary part was left
        // unapplied.
        bool Read(const ByteBuilder& bytes)
        {
            bytes.WriteTo(TdatPath());
            return ProjectSerializer(m_Project).Deserialize(TdatPath());
        }
        std::filesystem::path TdatPath() const { return m_Dir.Path() / "Project.tdat"; }
        // The text stays in the directory until it is overwritten, so later loads in the same test
        // find it as well.
        void WriteCompanion(const std::string& text) const { Testing::WriteTextFile(m_Dir.Path() / "Project.yaml", text); }
        TagSettings Tag(const char* name) const { return Log::GetTagFilterTable().at(name); }

        Testing::TempDirectory m_Dir;
        Testing::LogCapture m_Log;
        Log::TagTable m_Tags;
        Ref<Project> m_Project;
        // The id the new project got on creation, kept to show that a refused load left it alone.
        AssetHandle m_StartScene = 0;
    };
}

TEST_F(ProjectSerializerTest, ReadsTheGoldenFile)
{
    // Pins the length because ListenAddressIsReadOrRefused appends a section and expects it to be
    // reported at byte 114.
    ASSERT_EQ(Golden().Size(), 114u);
    // Differs from the file's entry in both fields, so the last check of this test passes only if
    // the load replaced it.
    Log::SetTagSettings("Asset Pack", { false, LogSeverity::Error });
    ASSERT_TRUE(Read(Golden()));

    EXPECT_EQ(uint64_t(m_Project->Config.StartScene), 5u);
    EXPECT_EQ(m_Project->Config.ProjectDirectory, m_Dir.Path());
    EXPECT_EQ(MiniAudioEngine::GetStreamingThreshold(), 30.0);
    EXPECT_EQ(PhysicsSettings::Get().Gravity.y, -9.81f);
    EXPECT_EQ(PhysicsSettings::Get().Reserved, 5700u);

    EXPECT_EQ(PhysicsLayerManager::GetLayerCount(), 2u);
    EXPECT_EQ(PhysicsLayerManager::GetLayerByName("Default").LayerID, 0u);
    EXPECT_EQ(PhysicsLayerManager::GetLayerByName("Player").LayerID, 1u);
    EXPECT_FALSE(PhysicsLayerManager::GetLayer(1).CollidesWithSelf);
    EXPECT_TRUE(PhysicsLayerManager::GetLayer(0).CollidesWithSelf);
    EXPECT_TRUE(Collide(0, 1));
    EXPECT_TRUE(Collide(1, 0));
    EXPECT_EQ(Tag("Asset Pack"), (TagSettings { true, LogSeverity::Trace }));
}

TEST_F(ProjectSerializerTest, LayerTableCases)
{
    {
        // Two zero counts make a complete file of 60 bytes. The layer with id 0 exists without
        // being listed, hence a count of 1.
        ByteBuilder bytes = Header();
        bytes.U32(0).U32(0);
        ASSERT_TRUE(Read(bytes));
        EXPECT_EQ(PhysicsLayerManager::GetLayerCount(), 1u);
        EXPECT_EQ(Log::GetTagFilterTable(), Log::DefaultTagFilterTable());
    }
    {
        // "Default" listed: it keeps id 0 and takes the entry's flag.
        ByteBuilder bytes = Header();
        Layers(bytes, { { "Default", 0, {} }, { "Water", 1, {} } }).U32(0);
        ASSERT_TRUE(Read(bytes));
        EXPECT_EQ(PhysicsLayerManager::GetLayerCount(), 2u);
        EXPECT_EQ(PhysicsLayerManager::GetLayerByName("Water").LayerID, 1u);
        EXPECT_FALSE(PhysicsLayerManager::GetLayer(0).CollidesWithSelf);
        EXPECT_FALSE(Collide(0, 1)); // "Water" was added without collisions
    }
    {
        ByteBuilder bytes = Header();
        // "Player" stands alone in the table and still gets id 1, as id 0 is taken. The unknown
        // "Nowhere" is dropped without failing the load, so both masks hold just their own bit.
        Layers(bytes, { { "Player", 1, { "Nowhere" } } }).U32(0);
        ASSERT_TRUE(Read(bytes));
        EXPECT_EQ(PhysicsLayerManager::GetLayer(1).CollidesWith, PhysicsLayerManager::GetLayer(1).BitValue);
        EXPECT_EQ(PhysicsLayerManager::GetLayer(0).CollidesWith, PhysicsLayerManager::GetLayer(0).BitValue);
        // A lookup that finds no layer returns one named "NULL", which shows that the collision
        // list did not create "Nowhere".
        EXPECT_EQ(PhysicsLayerManager::GetLayerByName("Nowhere").Name, "NULL");
    }
}

TEST_F(ProjectSerializerTest, TagLevelBeyondFatalKeepsTheCurrentLevel)
{
    // Fatal has the value 4, so 5 and 255 name no level. A bad level does not discard its entry:
    // "Renderer" keeps the Warn set here but still takes the file's flag and becomes disabled,
    // while the new tag "Fresh" ends up at Trace.
    Log::SetTagSettings("Renderer", { true, LogSeverity::Warn });
    ByteBuilder bytes = Header();
    bytes.U32(0).U32(3);
    bytes.Str("Renderer").U8(0).U8(5);
    bytes.Str("Fresh").U8(1).U8(255);
    bytes.Str("Plain").U8(1).U8(4);
    ASSERT_TRUE(Read(bytes));
    EXPECT_EQ(Tag("Renderer"), (TagSettings { false, LogSeverity::Warn }));
    EXPECT_EQ(Tag("Fresh"), (TagSettings { true, LogSeverity::Trace }));
    EXPECT_EQ(Tag("Plain"), (TagSettings { true, LogSeverity::Fatal }));
    // The level byte of "Renderer": header 52 bytes, both counts 8, the name 16, the flag 1.
    EXPECT_TRUE(m_Log.Contains("[Project] Project file '" + TdatPath().string() + "': tag 'Renderer' has no level 5 (byte 77)"))
        << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("tag 'Fresh' has no level 255")) << m_Log.Text();
}

TEST_F(ProjectSerializerTest, CompanionOverridesTags)
{
    // The binary file alone gives "Asset Pack" { true, Trace }, so { false, Warn } shows that the
    // companion is applied after it. A LevelFilter of Debug comes out as Trace.
    WriteCompanion("Project:\n  Log:\n    Asset Pack: {Enabled: false, LevelFilter: Warn}\n"
                   "    Custom: {Enabled: true, LevelFilter: Debug}\n");
    ASSERT_TRUE(Read(Golden()));
    EXPECT_EQ(Tag("Asset Pack"), (TagSettings { false, LogSeverity::Warn }));
    EXPECT_EQ(Tag("Custom"), (TagSettings { true, LogSeverity::Trace }));
}

TEST_F(ProjectSerializerTest, CompanionFailuresKeepTheBinaryFileApplied)
{
    struct Case { const char* Name; std::string Yaml; const char* Message; TagSettings AssetPack; };
    // The load fails in these cases, yet the scene and layers of the binary file stay. Companion
    // entries ahead of a broken one stay too: in the second case "Asset Pack" has already become
    // Warn when "Broken" fails. A null Message leaves the log unchecked.
    const std::vector<Case> cases = {
        { "no Project key", "Other: 1\n", nullptr, { true, LogSeverity::Trace } },
        { "entry without LevelFilter", "Project:\n  Log:\n    Asset Pack: {Enabled: false, LevelFilter: Warn}\n    Broken: {Enabled: true}\n",
          "Failed to read '", { false, LogSeverity::Warn } },
        { "not YAML", "Project: [unclosed\n", "Failed to read '", { true, LogSeverity::Trace } },
        { "LevelFilter not a scalar", "Project:\n  Log:\n    X: {Enabled: true, LevelFilter: [a]}\n", "Failed to read '", { true, LogSeverity::Trace } },
    };
    for (const Case& c : cases) {
        SetUp();
        m_Log.Clear();
        WriteCompanion(c.Yaml);
        EXPECT_FALSE(Read(Golden())) << c.Name;
        EXPECT_EQ(uint64_t(m_Project->Config.StartScene), 5u) << c.Name;
        EXPECT_EQ(PhysicsLayerManager::GetLayerCount(), 2u) << c.Name;
        EXPECT_EQ(Tag("Asset Pack"), c.AssetPack) << c.Name;
        if (c.Message) {
            EXPECT_TRUE(m_Log.Contains(std::string("[Project] ") + c.Message + (m_Dir.Path() / "Project.yaml").string())) << m_Log.Text();
        }
    }
}

// What goes unapplied is the companion. The load reports failure, but the start scene 5 from the
// binary file is in place.
TEST_F(ProjectSerializerTest, UnopenableCompanionAppliesNothing)
{
    std::filesystem::create_directory(m_Dir.Path() / "Project.yaml"); // exists, but is no readable file
    EXPECT_FALSE(Read(Golden()));
    EXPECT_EQ(uint64_t(m_Project->Config.StartScene), 5u);
    EXPECT_TRUE(m_Log.Contains("[Project] ")) << m_Log.Text();
}

TEST_F(ProjectSerializerTest, RejectedFilesApplyNothing)
{
    ByteBuilder version2 = Header("TDAT", 2);
    version2.U32(0).U32(0);
    ByteBuilder badMagic = Header("XXXX", 1);
    badMagic.U32(0).U32(0);
    struct Case { const char* Name; const ByteBuilder* Bytes; const char* Message; };
    // The bad magic is reported as a number: X is 0x58, and 0x58585858 is 1482184792.
    for (const Case& c : { Case { "version 2", &version2, "error: [Project] Project version 2 is not compatible with current version 1" },
                           Case { "magic XXXX", &badMagic, "error: [Project] Project file has invalid header (1482184792)" },
                           Case { "missing", nullptr, nullptr } }) {
        SetUp();
        m_Log.Clear();
        // Added after SetUp, so the count of 1 below shows that a refused load still drops earlier
        // layers, while the project and the streaming threshold keep their values.
        PhysicsLayerManager::AddLayer("Stale", true);
        // Removes the file of the case before. Otherwise "missing" would find the file with the
        // bad magic and fail for that reason instead.
        std::filesystem::remove(TdatPath());
        bool result = c.Bytes ? Read(*c.Bytes) : ProjectSerializer(m_Project).Deserialize(TdatPath());
        EXPECT_FALSE(result) << c.Name;
        EXPECT_EQ(m_Project->Config.StartScene, m_StartScene) << c.Name;
        EXPECT_TRUE(m_Project->Config.ProjectDirectory.empty()) << c.Name;
        EXPECT_EQ(PhysicsLayerManager::GetLayerCount(), 1u) << c.Name;
        EXPECT_EQ(MiniAudioEngine::GetStreamingThreshold(), 0.0) << c.Name;
        if (c.Message) {
            EXPECT_TRUE(m_Log.Contains(c.Message)) << m_Log.Text();
        }
    }
}

TEST_F(ProjectSerializerTest, TruncatedFilesFailAtEveryByte)
{
    const ByteBuilder golden = Golden();
    // Runs from the empty file to 113 bytes, one short of the whole. The start scene ends at byte
    // 16, so longer cuts still contain it, and yet it must not reach the project: values have to
    // wait until the rest has been read.
    for (size_t size = 0; size < golden.Size(); size++) {
        SetUp();
        m_Log.Clear();
        ByteBuilder::WriteBytes(TdatPath(), golden.Prefix(size));
        EXPECT_FALSE(ProjectSerializer(m_Project).Deserialize(TdatPath())) << size;
        EXPECT_EQ(m_Project->Config.StartScene, m_StartScene) << size;
        EXPECT_EQ(PhysicsLayerManager::GetLayerCount(), 1u) << size;
        EXPECT_TRUE(m_Log.Contains("Damaged project file '" + TdatPath().string() + "'")) << size << m_Log.Text();
    }
}

TEST_F(ProjectSerializerTest, HugeCountsAreRefusedWithTheirOffset)
{
    // Three counts far larger than the data behind them. The layer count sits at 52, right after
    // the header. With one layer, the length of its name is at 56; with no layers, the tag count
    // is at 56. The message gives the place of the count itself, not the end of the file.
    ByteBuilder layers = Header();
    layers.U32(0xFFFFFFFF);
    ByteBuilder name = Header();
    name.U32(1).U64(uint64_t(1) << 40).Zero(8);
    ByteBuilder tags = Header();
    tags.U32(0).U32(0x10000000);
    struct Case { const ByteBuilder* Bytes; const char* Expected; };
    for (const Case& c : { Case { &layers, "layer count at byte 52" }, Case { &name, "layer name at byte 56" },
                           Case { &tags, "tag count at byte 56" } }) {
        m_Log.Clear();
        EXPECT_FALSE(Read(*c.Bytes)) << c.Expected;
        EXPECT_TRUE(m_Log.Contains(c.Expected)) << m_Log.Text();
    }
}

TEST_F(ProjectSerializerTest, UnusablePhysicsValuesKeepTheirDefaults)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float Timestep;
        glm::vec3 Gravity;
        const char* Message; // null: both fields apply
    };
    // A refused field falls back on its own: with a timestep of 0, gravity still becomes (1, -3,
    // 2), and with an infinite gravity component the whole vector goes back to its default while
    // the timestep of 0.01 applies.
    const Case cases[] = {
        {0.01f, {1.0f, -3.0f, 2.0f}, nullptr},
        {0.0f, {1.0f, -3.0f, 2.0f}, "FixedTimestep 0 at byte 24 is not a positive finite number; the default 0.016666668 is kept"},
        {-0.02f, {1.0f, -3.0f, 2.0f}, "FixedTimestep -0.02 at byte 24"},
        {nan, {1.0f, -3.0f, 2.0f}, "FixedTimestep nan at byte 24"},
        {inf, {1.0f, -3.0f, 2.0f}, "FixedTimestep inf at byte 24"},
        {0.01f, {inf, -3.0f, 2.0f}, "Gravity (inf, -3, 2) at byte 28 is not finite; the default (0, -9.81, 0) is kept"},
        {0.01f, {1.0f, nan, 2.0f}, "Gravity (1, nan, 2) at byte 28"},
        {0.01f, {1.0f, -3.0f, -inf}, "Gravity (1, -3, -inf) at byte 28"},
    };
    for (const Case& c : cases) {
        SetUp();
        m_Log.Clear();
        ByteBuilder bytes;
        // Written out because Header fixes timestep and gravity. The iteration counts 7 and 11
        // differ from Header's 2 and 10 and show that the fields after a refused one are still
        // read from their places.
        bytes.Raw(std::string_view("TDAT", 4)).U32(1).U64(5).F64(30.0);
        bytes.F32(c.Timestep).F32(c.Gravity.x).F32(c.Gravity.y).F32(c.Gravity.z).U32(7).U32(11).U32(5700);
        bytes.U32(0).U32(0);
        EXPECT_TRUE(Read(bytes));
        // Comparisons with NaN are false, so the negated test covers NaN along with 0 and negative
        // values. Infinity passes it and needs a check of its own.
        const bool timestepRefused = !(c.Timestep > 0.0f) || std::isinf(c.Timestep);
        const bool gravityRefused = !std::isfinite(c.Gravity.x) || !std::isfinite(c.Gravity.y) || !std::isfinite(c.Gravity.z);
        const PhysicsSettings& read = PhysicsSettings::Get();
        EXPECT_EQ(read.FixedTimestep, timestepRefused ? 1.0f / 60.0f : c.Timestep) << c.Message;
        EXPECT_EQ(read.Gravity, gravityRefused ? glm::vec3(0.0f, -9.81f, 0.0f) : c.Gravity) << c.Message;
        EXPECT_EQ(read.PositionSolverIterations, 7u);
        EXPECT_EQ(read.VelocitySolverIterations, 11u);
        EXPECT_EQ(uint64_t(m_Project->Config.StartScene), 5u);
        if (c.Message)
            EXPECT_TRUE(m_Log.Contains(fmt::format("error: [Project] Project file '{}': {}", TdatPath().string(), c.Message)))
                << m_Log.Text();
        else
            EXPECT_FALSE(m_Log.Contains("error")) << m_Log.Text();
    }
}

// The network section after the tags: absent it is the loopback address; an address the server could not
// listen on is refused, naming the file and the value, and the rest of the file still applies.
TEST_F(ProjectSerializerTest, ListenAddressIsReadOrRefused)
{
    struct Case {
        const char* Address; // null: the file ends after the tags
        const char* Expected;
        bool Refused;
    };
    for (const Case& c : {Case{nullptr, "127.0.0.1", false}, Case{"0.0.0.0", "0.0.0.0", false}, Case{"::1", "::1", false},
                          Case{"[::1]", "[::1]", false}, Case{"127.0.0.2", "127.0.0.2", false},
                          Case{"localhost", "127.0.0.1", true}, Case{"127.0.0.1:8080", "127.0.0.1", true},
                          Case{"999.1.1.1", "127.0.0.1", true}, Case{"", "127.0.0.1", true}}) {
        const std::string what = c.Address ? c.Address : "(none)";
        SetUp();
        m_Log.Clear();
        ByteBuilder bytes = Golden();
        // An empty address is not an absent section: "" writes a length of 0 and is refused, while
        // null writes nothing and gives the default without an error.
        if (c.Address)
            bytes.Str(c.Address);
        ASSERT_TRUE(Read(bytes)) << what;
        EXPECT_EQ(m_Project->Config.NetworkListenAddress, c.Expected) << what;
        EXPECT_EQ(PhysicsLayerManager::GetLayerCount(), 2u) << what;
        const std::string refusal = fmt::format("error: [Project] Project file '{}': Network.ListenAddress '{}' at byte 114 "
                                                "is not a numeric IP address; the server listens on 127.0.0.1",
                                                TdatPath().string(), what);
        // Compared with the flag rather than expected outright, so accepted addresses are also
        // shown not to log the refusal.
        EXPECT_EQ(m_Log.Contains(refusal), c.Refused) << m_Log.Text();
    }
    // A section cut inside its text is damage like any other.
    ByteBuilder cut = Golden();
    // Announces 9 bytes and supplies 3. Unlike an unusable address, this fails the load.
    cut.U64(9).Raw("::1");
    m_Log.Clear();
    EXPECT_FALSE(Read(cut));
    EXPECT_TRUE(m_Log.Contains("Network.ListenAddress at byte 114")) << m_Log.Text();
}

TEST(ProjectTest, AssetDirectoryOfTheActiveProject)
{
    Ref<Project> project = Ref<Project>::Create();
    // A new project already has an id other than 0, so comparing ids can reveal whether a load
    // changed it.
    EXPECT_NE(uint64_t(project->Config.StartScene), 0u);
    EXPECT_TRUE(project->AudioCommands);
    project->Config.ProjectDirectory = "/games/demo";
    Project::SetActiveProject(project);
    EXPECT_EQ(Project::GetAssetDirectory(), std::filesystem::path("/games/demo/Assets"));
    // The active project is shared by the whole process, so it is cleared before the test ends.
    // Without one, the asset directory is an empty path.
    Project::SetActiveProject(nullptr);
    EXPECT_TRUE(Project::GetAssetDirectory().empty());
}
