/*
 * Covers the choice and the behaviour of windows without opening one: the headless window, the
 * decision made by Window::Create, and the parsing of the launch switches. Much of this depends on
 * environment variables and on the current renderer API, both of which belong to the whole
 * process. The helper class and the saved variables exist to put them back.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <fmt/format.h>

#include "Support/LogCapture.h"
#include "Tovin/Application/GLFWWindow.h"
#include "Tovin/Application/LaunchSwitches.h"
#include "Tovin/Application/NullWindow.h"
#include "Tovin/Application/Window.h"
#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/Renderer/SwapChain.h"

using namespace Tovin;

namespace {
    class ScopedRendererAPI {
    public:
        // The member initialiser reads the old API before the body replaces it, so the destructor
        // can restore it.
        explicit ScopedRendererAPI(RendererAPIType api) : m_Previous(RendererAPI::Current()) { RendererAPI::SetCurrent(api); }
        ~ScopedRendererAPI() { RendererAPI::SetCurrent(m_Previous); }

    private:
        RendererAPIType m_Previous;
    };
}

TEST(WindowTest, NullWindowAnswersFromItsSpecification)
{
    WindowSpecification specification;
    specification.Title = "Probe";
    specification.Width = 640;
    specification.Height = 480;
    // Set before Init, so that the window comes up with the null device checked below.
    setenv("TV_GPU", "null", 1);
    NullWindow window(specification);
    window.Init();
    // The headless window ignores both setters: VSync stays off and the title stays "Probe", as
    // checked below.
    window.SetVSync(true);
    window.SetTitle("Other");
    window.ProcessEvents();

    EXPECT_EQ(window.GetWidth(), 640u);
    EXPECT_EQ(window.GetHeight(), 480u);
    EXPECT_EQ(window.GetSize(), std::make_pair(640u, 480u));
    EXPECT_EQ(window.GetWindowPos(), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(window.GetContentScale(), 1.0f);
    EXPECT_FALSE(window.IsVSync());
    EXPECT_EQ(window.GetTitle(), "Probe");
    // Headless, it still owns a device and presents offscreen.
    ASSERT_NE(window.GetDeviceManager(), nullptr);
    EXPECT_STREQ(window.GetDeviceManager()->GetRendererString(), "Null Device");
    ASSERT_NE(window.GetSwapChain(), nullptr);
    EXPECT_EQ(window.GetSwapChain()->GetImageCount(), 3u);
    EXPECT_EQ(window.GetSwapChain()->GetWidth(), 640u);
    window.Shutdown();
    // Shutdown gives up the device and the swap chain, and the getters must then return null
    // instead of old pointers.
    EXPECT_EQ(window.GetDeviceManager(), nullptr);
    EXPECT_EQ(window.GetSwapChain(), nullptr);
}

TEST(WindowTest, CreateMakesANativeWindowForVulkanWhenThereIsADisplay)
{
    // A null Display or Gpu means that the variable is unset for this case.
    struct Case {
        const char* Display;
        const char* Gpu;
        bool Native;
        bool Warns;
    };
    // Asking for the null device is a choice, so the second case falls back silently. The third
    // wanted a native window but has no display, so it warns.
    const Case cases[] = {
        { ":0", nullptr, true, false },
        { ":0", "null", false, false },
        { nullptr, nullptr, false, true },
    };
    ScopedRendererAPI api(RendererAPIType::Vulkan);
    // The environment the cases change, restored after.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    // The values are copied into strings, because a pointer from getenv may become invalid once
    // the environment changes. nullopt keeps "unset" apart from "set but empty".
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "TV_GPU" })
        saved.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    // A Wayland display would count as a display as well and spoil the case that has none.
    unsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Display ? c.Display : "no display");
        c.Display ? setenv("DISPLAY", c.Display, 1) : unsetenv("DISPLAY");
        c.Gpu ? setenv("TV_GPU", c.Gpu, 1) : unsetenv("TV_GPU");
        // A new capture for each case, so a warning from one case is not found in the next.
        Testing::LogCapture log;
        Ref<Window> window = Window::Create();
        ASSERT_TRUE(window);
        // Only the type of the window is of interest, so Init is not called.
        EXPECT_EQ(dynamic_cast<GLFWWindow*>(window.Raw()) != nullptr, c.Native);
        EXPECT_EQ(log.Contains("warning: [Core] No display for a native window"), c.Warns) << log.Text();
    }
    for (const auto& [name, value] : saved)
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
}

TEST(WindowDeathTest, CreateWithAnUnknownAPIIsFatal)
{
    // EXPECT_EXIT runs the block in a child process, so neither the exit nor the invalid API value
    // reaches the other tests.
    EXPECT_EXIT(
        {
            RendererAPI::SetCurrent(RendererAPIType(5));
            Window::Create();
        },
        testing::ExitedWithCode(1), "Verify Failed \\(Tovin/src/Tovin/Application/Window:[0-9]+\\)");
}

TEST(LaunchSwitchesTest, WindowChoice)
{
    struct Case {
        const char* Display;
        const char* Wayland;
        const char* Headless;
        RendererAPIType Expected;
    };
    // Either display variable is enough for Vulkan, and a headless value of "1" overrules it.
    // Empty display strings count as unset, and a headless value of "0" counts as not headless.
    const Case cases[] = {
        { nullptr, nullptr, nullptr, RendererAPIType::None },
        { ":0", nullptr, nullptr, RendererAPIType::Vulkan },
        { nullptr, "wayland-0", nullptr, RendererAPIType::Vulkan },
        { ":0", nullptr, "1", RendererAPIType::None },
        { "", "", nullptr, RendererAPIType::None },
        { ":0", nullptr, "0", RendererAPIType::Vulkan },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Display ? c.Display : "-") << " " << (c.Wayland ? c.Wayland : "-") << " "
                                        << (c.Headless ? c.Headless : "-"));
        EXPECT_EQ(LaunchSwitches::SelectRendererAPI(c.Display, c.Wayland, c.Headless), c.Expected);
    }
}

TEST(LaunchSwitchesTest, MaxFrames)
{
    struct Case {
        const char* Text;
        uint64_t Expected;
        bool Warns;
    };
    // The whole text has to be a number: "12x" gives 0 with a warning, not 12. An explicit "0" is
    // valid and gives the same result as an unset variable.
    const Case cases[] = {
        { nullptr, 0, false },
        { "120", 120, false },
        { "0", 0, false },
        { "abc", 0, true },
        { "-3", 0, true },
        { "12x", 0, true },
    };
    for (const Case& c : cases) {
        // The null case needs its own label, since a null pointer is no valid text for the trace.
        SCOPED_TRACE(c.Text ? c.Text : "unset");
        Testing::LogCapture log;
        EXPECT_EQ(LaunchSwitches::ParseMaxFrames(c.Text), c.Expected);
        EXPECT_EQ(log.Contains("TV_MAX_FRAMES"), c.Warns);
    }
}

TEST(LaunchSwitchesTest, StartScene)
{
    struct Case {
        const char* Text;
        uint64_t Expected;
        bool Warns;
    };
    // Unlike the frame limit, "0" is refused here, because it gives the same 0 that stands for no
    // scene. A trailing space, as in "1101 ", is refused too, while an empty text passes without a
    // warning.
    const Case cases[] = {
        { nullptr, 0, false },
        { "", 0, false },
        { "1101", 1101, false },
        { "x", 0, true },
        { "-1", 0, true },
        { "0", 0, true },
        { "1101 ", 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text ? c.Text : "unset");
        Testing::LogCapture log;
        EXPECT_EQ(LaunchSwitches::ParseStartScene(c.Text), c.Expected);
        // The full line is compared, with the refused text in quotes, so a stray space stays
        // visible in the log. A null text is replaced by an empty one, as a null string cannot be
        // formatted.
        const std::string warning = fmt::format("warning: [Core] TV_START_SCENE '{}' is not a scene handle; playing the "
                                                "start scene", c.Text ? c.Text : "");
        EXPECT_EQ(log.Contains(warning), c.Warns) << log.Text();
    }
}
