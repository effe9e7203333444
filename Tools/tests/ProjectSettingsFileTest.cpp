/*
 * Feeds YAML text to ProjectSettingsFile::Read and checks the ProjectFile it fills. One test reads
 * a text with several sections and then an empty map, to show which values are taken and which
 * stay as they were. The other runs a table of malformed texts, where Read must return false,
 * explain itself in the error string and leave the record alone.
 */
#include <gtest/gtest.h>

#include "PackTools/ProjectSettingsFile.h"
#include "Tovin/Project/ProjectFile.h"

using namespace Tovin;

TEST(ProjectSettingsFileTest, ReadsEverySectionAndKeepsDefaults)
{
    const char* text = R"(StreamingThreshold: 2.5
Physics:
  Gravity: [0, -3, 1]
  VelocitySolverIterations: 12
Layers:
  - Name: Ground
    CollidesWithSelf: false
    CollidesWith: [Default]
  - Name: Crates
Log:
  Scene: {Enabled: true, LevelFilter: Warn}
  Physics: {Enabled: false, LevelFilter: Debug}
Network:
  ListenAddress: "::1"
Other: ignored
)";
    ProjectFile file;
    // The text has no start scene, so 42 must survive: Read fills in a record the caller has begun
    // and does not start from a blank one.
    file.StartScene = 42;
    std::string error;
    ASSERT_TRUE(ProjectSettingsFile::Read(text, file, error)) << error;
    EXPECT_EQ(file.StartScene, 42u);
    EXPECT_EQ(file.StreamingThreshold, 2.5);
    EXPECT_EQ(file.Physics.Gravity, glm::vec3(0.0f, -3.0f, 1.0f));
    EXPECT_EQ(file.Physics.VelocitySolverIterations, 12u);
    // Physics is present but these three keys are not, so defaults hold key by key, not only when
    // the whole section is missing.
    EXPECT_EQ(file.Physics.FixedTimestep, 1.0f / 60.0f);
    EXPECT_EQ(file.Physics.PositionSolverIterations, 2u);
    EXPECT_EQ(file.Physics.Reserved, 5700u);
    ASSERT_EQ(file.Layers.size(), 2u);
    EXPECT_EQ(file.Layers[0].Name, "Ground");
    EXPECT_FALSE(file.Layers[0].CollidesWithSelf);
    EXPECT_EQ(file.Layers[0].CollidesWith, std::vector<std::string> { "Default" });
    EXPECT_TRUE(file.Layers[1].CollidesWithSelf);
    EXPECT_TRUE(file.Layers[1].CollidesWith.empty());
    // The map keeps the file's order of tags.
    ASSERT_EQ(file.Tags.size(), 2u);
    EXPECT_EQ(file.Tags[0].Name, "Scene");
    EXPECT_EQ(file.Tags[0].Settings.LevelFilter, LogSeverity::Warn);
    EXPECT_FALSE(file.Tags[1].Settings.Enabled);
    EXPECT_EQ(file.Tags[1].Settings.LevelFilter, LogSeverity::Trace); // unknown level names are Trace
    EXPECT_EQ(file.ListenAddress, "::1");

    ProjectFile empty;
    ASSERT_TRUE(ProjectSettingsFile::Read("{}", empty, error)) << error;
    EXPECT_EQ(empty.StreamingThreshold, 10.0);
    EXPECT_EQ(empty.Physics.Gravity, glm::vec3(0.0f, -9.81f, 0.0f));
    EXPECT_TRUE(empty.Layers.empty());
    EXPECT_TRUE(empty.Tags.empty());
    EXPECT_EQ(empty.ListenAddress, "127.0.0.1");
}

TEST(ProjectSettingsFileTest, WrongFormsAreErrorsThatKeepTheRecord)
{
    struct Case {
        const char* Text;
        // A part of the expected message, looked up with find, so the text around it may vary.
        const char* Error;
    };
    const Case cases[] = {
        { "Physics: [unclosed", "" },
        { "- a list", "the document is not a map" },
        { "StreamingThreshold: soon", "\"StreamingThreshold\" at line 1 has the wrong form" },
        { "Physics:\n  Gravity: [0, 1]", "\"Gravity\" at line 2 has the wrong form" },
        { "Physics: 3", "\"Physics\" at line 1 must be a map" },
        { "Physics:\n  Gravity: [0, .nan, 0]", "\"Gravity\" at line 2 must be finite" },
        { "Physics:\n  Gravity: [0, -.inf, 0]", "\"Gravity\" at line 2 must be finite" },
        { "Physics:\n  FixedTimestep: .inf", "\"FixedTimestep\" at line 2 must be a positive, finite" },
        { "Physics:\n  FixedTimestep: 0", "\"FixedTimestep\" at line 2 must be a positive, finite" },
        { "Layers: {Name: A}", "\"Layers\" at line 1 must be a list" },
        { "Layers:\n  - CollidesWith: [A]", "the layer at line 2 has no \"Name\"" },
        { "Layers:\n  - Name: A\n    CollidesWith: B", "\"CollidesWith\" at line 3 has the wrong form" },
        { "Log:\n  Scene: on", "\"Scene\" at line 2 must be a map" },
        { "Log:\n  Scene: {Enabled: perhaps}", "\"Enabled\" at line 2 has the wrong form" },
        { "Network: 127.0.0.1", "\"Network\" at line 1 must be a map" },
        { "Network:\n  ListenAddress: example.org", "\"ListenAddress\" 'example.org' at line 2 is not a numeric IP address" },
        { "Network:\n  ListenAddress: \"127.0.0.1:80\"", "\"ListenAddress\" '127.0.0.1:80' at line 2 is not a numeric IP address" },
    };
    for (const Case& c : cases) {
        ProjectFile file;
        // 1.0 differs from the default of 10.0, so both an overwritten and a reset threshold would
        // show. The layer named A with a bad CollidesWith fails although its name is readable, and
        // Layers must still be empty.
        file.StreamingThreshold = 1.0;
        std::string error;
        EXPECT_FALSE(ProjectSettingsFile::Read(c.Text, file, error)) << c.Text;
        EXPECT_NE(error.find(c.Error), std::string::npos) << c.Text << ": " << error;
        EXPECT_FALSE(error.empty()) << c.Text;
        EXPECT_EQ(file.StreamingThreshold, 1.0) << c.Text;
        EXPECT_TRUE(file.Layers.empty()) << c.Text;
        EXPECT_EQ(file.ListenAddress, "127.0.0.1") << c.Text;
    }
}
