/*
 * Checks how application settings are read from a YAML file, converted and changed in memory.
 * Values are held as text, and the typed getters convert on request, falling back to the caller's
 * default when the key is missing or the text does not fit. The tests write a file in a temporary
 * working directory, construct the settings from it and then query them.
 */
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Application/ApplicationSettings.h"

using namespace Tovin;

namespace {
    class ApplicationSettingsTest : public testing::Test {
    protected:
        Testing::TempDirectory m_Directory;
        // Must follow m_Directory: it needs that path when constructed, and it is destroyed first,
        // leaving the directory before the directory object goes away.
        Testing::ScopedCurrentDirectory m_Current { m_Directory.Path() };

        void WriteSettings(const std::string& body) { Testing::WriteTextFile("App.tsettings", body); }
    };
}

TEST_F(ApplicationSettingsTest, MissingFileGivesEveryDefault)
{
    ApplicationSettings settings("App.tsettings");
    EXPECT_FALSE(settings.Deserialize());
    EXPECT_FALSE(settings.Has("a"));
    EXPECT_EQ(settings.Get("a", "x"), "x");
    EXPECT_EQ(settings.GetFloat("a", 2.5f), 2.5f);
    EXPECT_EQ(settings.GetInt("a", 7), 7);
}

TEST_F(ApplicationSettingsTest, NumbersAreTakenFromTheFrontOfTheText)
{
    // Conversion skips leading spaces and stops at the first character that does not fit, so 12.7
    // read as an integer gives 12 and '5 px' gives 5. Other lies outside the settings map and is
    // not loaded.
    WriteSettings("Tovin Application Settings:\n  three: 3\n  frac: 12.7\n  exp: 1e3\n  px: 5 px\n  padded: '  8'\nOther: 1\n");
    ApplicationSettings settings("App.tsettings");
    EXPECT_EQ(settings.Get("three"), "3");
    EXPECT_FLOAT_EQ(settings.GetFloat("three"), 3.0f);
    EXPECT_EQ(settings.GetInt("frac"), 12);
    EXPECT_FLOAT_EQ(settings.GetFloat("exp"), 1000.0f);
    EXPECT_EQ(settings.GetInt("px"), 5);
    EXPECT_EQ(settings.GetInt("padded"), 8);
    EXPECT_FALSE(settings.Has("Other"));
}

TEST_F(ApplicationSettingsTest, UnconvertibleTextGivesTheDefaultAndAWarning)
{
    // 99999999999 exceeds a 32-bit int and 1e60 exceeds the float range of about 3.4e38, so both
    // count as unconvertible, like plain words.
    WriteSettings("Tovin Application Settings:\n  word: abc\n  huge: 99999999999\n  big: 1e60\n");
    ApplicationSettings settings("App.tsettings");
    struct Case {
        const char* Name;
        bool Float;
    };
    for (Case c : { Case { "word", true }, Case { "huge", false }, Case { "big", true }, Case { "word", false } }) {
        SCOPED_TRACE(c.Name);
        Testing::LogCapture log;
        if (c.Float)
            EXPECT_EQ(settings.GetFloat(c.Name, -1.0f), -1.0f);
        else
            EXPECT_EQ(settings.GetInt(c.Name, -1), -1);
        EXPECT_TRUE(log.Contains("warning: [Core] Setting '" + std::string(c.Name) + "' in 'App.tsettings'"));
    }
}

TEST_F(ApplicationSettingsTest, SetFloatStoresPrintfTextAndLeavesTheFile)
{
    const std::string body = "Tovin Application Settings:\n  a: 2\n";
    WriteSettings(body);
    ApplicationSettings settings("App.tsettings");
    settings.SetFloat("a", 0.5f);
    EXPECT_EQ(settings.Get("a"), "0.500000");
    // The integer read of 0.500000 stops at the point and gives 0, a valid result and not the
    // default.
    EXPECT_EQ(settings.GetInt("a"), 0);
    EXPECT_EQ(Testing::ReadTextFile("App.tsettings"), body);
}

TEST_F(ApplicationSettingsTest, BadFilesReportAndKeepWhatIsHeld)
{
    WriteSettings("Tovin Application Settings:\n  a: 1\n");
    ApplicationSettings settings("App.tsettings");

    struct Case {
        const char* Body;
        bool Reports;
    };
    // In the second body a valid value of 9 comes before the list that fails. The held 1 must
    // survive, so new values may replace the old ones only once the whole map has been read.
    const Case cases[] = {
        { "{ unclosed: [", true },                                  // not YAML
        { "Tovin Application Settings:\n  a: 9\n  b: [1, 2]\n", true }, // a non-scalar value
        { "Something Else:\n  a: 9\n", false },                    // no settings map
        { "Tovin Application Settings:\n", false },                // null settings map
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Body);
        WriteSettings(c.Body);
        Testing::LogCapture log;
        EXPECT_FALSE(settings.Deserialize());
        EXPECT_EQ(settings.Get("a"), "1");
        EXPECT_FALSE(settings.Has("b"));
        EXPECT_EQ(log.Contains("error: [Core] Cannot read application settings 'App.tsettings'"), c.Reports);
    }
}
