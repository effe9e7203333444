#include <gtest/gtest.h>

#include "CallResults.h"
#include "InternalCalls.g.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Application/ApplicationSettings.h"
#include "Tovin/Core/Input.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptApplicationServices.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The application's side as a test sets it: real settings over a file of the test's, the rest by hand.
class FakeServices final : public ScriptApplicationServices {
public:
    // Reads the settings file at once, so the file has to be written before the object is made.
    explicit FakeServices(const std::filesystem::path& settingsFile) : Settings(settingsFile) { Settings.Deserialize(); }

    void RequestClose() override { CloseRequests++; }
    float GetTime() override { return 12.5f; }
    std::string GetSetting(const std::string& name, const std::string& defaultValue) override
    {
        return Settings.Get(name, defaultValue);
    }
    float GetSettingFloat(const std::string& name, float defaultValue) override
    {
        return Settings.GetFloat(name, defaultValue);
    }
    int GetSettingInt(const std::string& name, int defaultValue) override { return Settings.GetInt(name, defaultValue); }
    void SetSettingFloat(const std::string& name, float value) override { Settings.SetFloat(name, value); }
    ScriptFrameTimings GetFrameTimings() override { return Timings; }
    bool IsImGuiEnabled() override { return ImGui; }
    std::optional<bool> IsViewportHovered() override { return ViewportHovered; }

    ApplicationSettings Settings;
    // Counted, so that a test can see that a quit request arrived without anything being closed.
    int CloseRequests = 0;
    // The first value is the frame time in seconds, while the script call reports milliseconds.
    // The other four differ from each other so that a mix-up between them shows.
    ScriptFrameTimings Timings{0.016f, 1.0f, 2.0f, 3.0f, 4.0f};
    bool ImGui = false;
    // Empty, true and false are three different answers; the gate test below depends on empty not
    // being treated as false.
    std::optional<bool> ViewportHovered;
};

class ApplicationCallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Word holds text that is no number, and Big is above the int limit of 2147483647. Both
        // are there to make number reads fail in different ways.
        WriteTextFile(m_Directory.Path() / "App.tsettings", "Tovin Application Settings:\n  Word: abc\n  Big: 99999999999\n");
        m_Services = std::make_unique<FakeServices>(m_Directory.Path() / "App.tsettings");
        ScriptApplicationServices::Install(m_Services.get());
        // Buttons pressed by an earlier test would otherwise still count as pressed here.
        Input::ResetForTesting();
    }
    void TearDown() override
    {
        // The fixture owns the services and Install was given a plain pointer, so it is withdrawn
        // before m_Services is destroyed.
        ScriptApplicationServices::Install(nullptr);
        Input::ResetForTesting();
    }

    // Declared before m_Services and so destroyed after it: the settings file's directory outlives
    // the object that uses it.
    TempDirectory m_Directory;
    std::unique_ptr<FakeServices> m_Services;
};

} // namespace

// Number reads give the caller's default when the key is missing, the text is no number, the value
// does not fit or the name is null, and none of these is an error to the script.
TEST_F(ApplicationCallsTest, SettingsFallBackToTheirDefaults)
{
    Brenn::String missing = Brenn::String::New("missing"), s = Brenn::String::New("s"), word = Brenn::String::New("Word"),
                  big = Brenn::String::New("Big"), fallback = Brenn::String::New("none");
    EXPECT_EQ(InternalCalls::Application_GetSettingInt(missing, 7), 7);
    EXPECT_EQ(InternalCalls::Application_GetSettingFloat(missing, 0.25f), 0.25f);
    EXPECT_EQ(TakeText(InternalCalls::Application_GetSetting(missing, fallback)), "none");
    EXPECT_EQ(TakeText(InternalCalls::Application_GetSetting(missing, Brenn::String{})), "") << "a null default reads as empty";
    // The float is stored as text with six decimals. Reading that text as an int gives 1, the part
    // before the point, and not the default.
    InternalCalls::Application_SetSettingFloat(s, 1.5f);
    EXPECT_EQ(TakeText(InternalCalls::Application_GetSetting(s, fallback)), "1.500000");
    EXPECT_EQ(InternalCalls::Application_GetSettingInt(s, 7), 1);
    EXPECT_EQ(InternalCalls::Application_GetSettingInt(word, 7), 7) << "not a number";
    EXPECT_EQ(InternalCalls::Application_GetSettingFloat(word, 0.5f), 0.5f);
    EXPECT_EQ(InternalCalls::Application_GetSettingInt(big, 7), 7) << "out of range";
    EXPECT_EQ(InternalCalls::Application_GetSettingInt(Brenn::String{}, 7), 7) << "a null name";
    // Strings made with Brenn::String::New are freed by hand here, after the last call that uses
    // them.
    for (Brenn::String* text : {&missing, &s, &word, &big, &fallback})
        text->Free();

    EXPECT_EQ(InternalCalls::Application_GetTime(), 12.5f);
    InternalCalls::Application_Quit();
    EXPECT_EQ(m_Services->CloseRequests, 1);
    // The engine outlives a single test and could still hold a scene from another one.
    ScriptEngine::GetMutable().SetSceneContext(nullptr);
    EXPECT_EQ(InternalCalls::Application_GetWidth(), 0u) << "no scene";
}

TEST_F(ApplicationCallsTest, TheDataDirectoryIsMadeOnce)
{
    Ref<Project> project = Ref<Project>::Create();
    project->Config.ProjectDirectory = m_Directory.Path();
    Project::SetActiveProject(project);
    const std::string first = TakeText(InternalCalls::Application_GetDataDirectoryPath());
    EXPECT_EQ(first, (m_Directory.Path() / "Data").string());
    EXPECT_TRUE(std::filesystem::is_directory(first));
    // The file is a marker: if the second call removed and made the directory again, it would be
    // gone.
    WriteTextFile(std::filesystem::path(first) / "kept.txt", "x");
    EXPECT_EQ(TakeText(InternalCalls::Application_GetDataDirectoryPath()), first);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(first) / "kept.txt"));

    // A file where the directory would go is taken as it is; a parent that is a file cannot hold one.
    project->Config.ProjectDirectory = m_Directory.Path() / "kept-file";
    WriteTextFile(project->Config.ProjectDirectory, "x");
    LogCapture log;
    EXPECT_EQ(TakeText(InternalCalls::Application_GetDataDirectoryPath()), "");
    // The message is compared up to the colon, as what follows it is the reason for the failure
    // and can differ between systems.
    EXPECT_TRUE(log.Contains("error: [Scripting] Application_GetDataDirectoryPath: cannot create '" +
                             (project->Config.ProjectDirectory / "Data").string() + "': "))
        << log.Text();
    // Leaves no active project that points into a temporary directory about to be removed.
    Project::SetActiveProject(nullptr);
}

TEST_F(ApplicationCallsTest, InputThroughTheViewportGate)
{
    EXPECT_EQ(InternalCalls::Input_IsKeyToggledOn(65), 0);
    // With no controller connected the array has length 0 and a null element pointer, so a reader
    // has to go by the length.
    Brenn::InteropArray<int32_t> controllers = InternalCalls::Input_GetConnectedControllerIDs();
    EXPECT_EQ(controllers.m_Length, 0);
    EXPECT_EQ(controllers.m_Elements, nullptr);
    EXPECT_TRUE(InternalCalls::Input_GetControllerName(0).IsNull());

    // Button 0 stays pressed through the whole loop, so a changed answer can come only from the
    // gate. It blocks in one case: ImGui is on and the viewport is known not to be hovered. With
    // ImGui off, a hover value of false has no effect.
    Input::UpdateButtonState(0, KeyState::Pressed);
    struct Case {
        const char* Name;
        bool ImGui;
        std::optional<bool> ViewportHovered;
        int32_t Expected;
    };
    for (const Case& c : {Case{"ImGuiOff", false, false, 1}, Case{"NothingHovered", true, std::nullopt, 1},
                          Case{"OverViewport", true, true, 1}, Case{"OverAnotherWindow", true, false, 0}}) {
        m_Services->ImGui = c.ImGui;
        m_Services->ViewportHovered = c.ViewportHovered;
        EXPECT_EQ(InternalCalls::Input_IsMouseButtonPressed(0), c.Expected) << c.Name;
        EXPECT_EQ(InternalCalls::Input_IsMouseButtonPressed(1), 0) << c.Name << ": a false answer stays false";
    }
}

TEST_F(ApplicationCallsTest, PerformanceTimersReadTheFrameTimings)
{
    EXPECT_FLOAT_EQ(InternalCalls::PerformanceTimers_GetFrameTime(), 16.0f);
    // 1 / 0.016 is 62.5, and the whole number 62 is returned.
    EXPECT_EQ(InternalCalls::PerformanceTimers_GetFramesPerSecond(), 62);
    EXPECT_EQ(InternalCalls::PerformanceTimers_GetMainThreadWorkTime(), 1.0f);
    EXPECT_EQ(InternalCalls::PerformanceTimers_GetMainThreadWaitTime(), 2.0f);
    EXPECT_EQ(InternalCalls::PerformanceTimers_GetRenderThreadWorkTime(), 3.0f);
    EXPECT_EQ(InternalCalls::PerformanceTimers_GetRenderThreadWaitTime(), 4.0f);
    // A frame time of zero must give 0 frames per second, not a division by zero.
    m_Services->Timings.FrameTime = 0.0f;
    EXPECT_EQ(InternalCalls::PerformanceTimers_GetFramesPerSecond(), 0) << "the first frame";

    Ref<Scene> scene = Ref<Scene>::Create("Counted");
    scene->CreateEntity("A");
    scene->CreateEntity("B");
    ScriptEngine::GetMutable().SetSceneContext(scene);
    // Compared with the scene's own map and not with 2, so the test does not depend on what else a
    // new scene may contain.
    EXPECT_EQ(InternalCalls::PerformanceTimers_GetEntityCount(), uint32_t(scene->GetEntityMap().size()));
    EXPECT_EQ(InternalCalls::PerformanceTimers_GetScriptEntityCount(), 0);
    // Needed for the last checks as well, which expect an entity count of 0 without a scene.
    ScriptEngine::GetMutable().SetSceneContext(nullptr);

    ScriptApplicationServices::Install(nullptr);
    EXPECT_EQ(InternalCalls::PerformanceTimers_GetFrameTime(), 0.0f) << "no application";
    EXPECT_EQ(InternalCalls::PerformanceTimers_GetEntityCount(), 0u) << "no scene";
    EXPECT_EQ(InternalCalls::PerformanceTimers_GetGPUTime(), 0.0f);
}
