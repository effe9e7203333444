/*
 * Checks the host's behaviour at its edges without a .NET runtime: a start that finds no hostfxr,
 * the text of the default message writer, and calls through g_ManagedFunctions after Shutdown.
 * Tests that need a host build their own and swap in a failing path lookup or the fake managed
 * functions first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenn/HostInstance.h"
#include "Brenn/ManagedFunctions.h"
#include "FakeManagedFunctions.h"

using namespace Brenn;

namespace {

int32_t NoHostFXR(char*, size_t*, const void*) { return static_cast<int32_t>(0x80008083); }

}

TEST(BrennHostInstanceDeathTest, WithoutHostFXRInitializeFailsSilentlyAndOnlyOnce)
{
    HostInstance::s_GetHostFXRPath = &NoHostFXR;
    std::vector<std::string> messages;
    HostSettings settings;
    settings.MessageCallback = [&](std::string_view text, MessageLevel) { messages.emplace_back(text); };
    HostInstance host;
    EXPECT_EQ(host.Initialize(settings), HostStatus::HostFXRNotFound);
    EXPECT_TRUE(messages.empty());
    // The failed start has still used the host up, so a second Initialize asserts. The call runs
    // in a child process, which keeps the test program alive.
    EXPECT_DEATH(host.Initialize(settings), "\\[Brenn.Native\\]: Assert Failed! Expression: !m_Initialized at "
                                            "Tovin/vendor/Brenn/Brenn.Native/Source/Brenn/HostInstance.cpp:[0-9]+");
}

TEST(BrennHostInstance, DefaultWriterPrintsTheLevelName)
{
    struct Case {
        MessageLevel Level;
        const char* Expected;
    };
    // The value 16 matches no named level, so its brackets stay empty.
    const Case cases[] = {
        {MessageLevel::Trace, "[Brenn](Trace): text\n"},
        {MessageLevel::Info, "[Brenn](Info): text\n"},
        {MessageLevel::Warn, "[Brenn](Warn): text\n"},
        {MessageLevel::Error, "[Brenn](Error): text\n"},
        {MessageLevel(16), "[Brenn](): text\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        HostInstance::DefaultMessageCallback("text", c.Level);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.Expected);
    }
}

TEST(BrennHostInstance, CallsAfterShutdownAreSkippedWithOneWarning)
{
    Testing::FakeManaged::Install();
    HostInstance host;
    host.Shutdown();
    // No message callback was set, so the warning goes to standard output through the default
    // writer: four calls, one line.
    testing::internal::CaptureStdout();
    EXPECT_EQ(g_ManagedFunctions.GetLastLoadStatusFptr(), 5);
    EXPECT_EQ(g_ManagedFunctions.CopyObjectFptr(reinterpret_cast<void*>(1)), nullptr);
    EXPECT_TRUE(g_ManagedFunctions.GetFullTypeNameFptr(3).IsNull());
    int32_t count = 0;
    g_ManagedFunctions.GetTypeFieldsFptr(1, nullptr, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[Brenn](Warn): managed call after host shutdown ignored\n");
}
