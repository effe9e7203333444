/*
 * Checks that the host's message and exception callbacks, and its managed-function table after
 * shutdown, hold up when four threads use them at once. SetUp fills a temporary directory and
 * points the host at a fake hostfxr lookup; Start then runs Initialize, during which
 * FakeManagedInitialize keeps the two report functions. Test threads call those as managed code
 * would, and the host passes the reports on to callbacks that fill Received under its lock. SetUp
 * has to come before Start, and Start before the threads are launched.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Brenn/HostInstance.h"
#include "Brenn/ManagedFunctions.h"

using namespace Brenn;

namespace {

constexpr int kThreads = 4;

// What managed code gets from the host's start function: the two callbacks it reports through.
void (*s_ReportMessage)(String, MessageLevel) = nullptr;
void (*s_ReportException)(String) = nullptr;

void FakeManagedInitialize(void (*message)(String, MessageLevel), void (*exception)(String))
{
    // Written during Initialize, before a test thread exists, so the threads can read both
    // pointers without a lock.
    s_ReportMessage = message;
    s_ReportException = exception;
}

// Takes the place of each entry point except Initialize. A call that reaches it aborts the
// process, so the test after shutdown also proves that the table no longer leads here.
void UnexpectedManagedCall()
{
    std::fputs("a managed entry point was called before Shutdown\n", stderr);
    std::abort();
}

// The test library's path, in nethost's two-call protocol.
int32_t FakeHostFXRPath(char* buffer, size_t* size, const void*)
{
    const std::string path = TV_FAKE_HOSTFXR;
    // A null or too small buffer gets the needed size, terminator included, and the status that
    // asks for another call: a path of 20 characters reports 21.
    if (!buffer || *size < path.size() + 1) {
        *size = path.size() + 1;
        return static_cast<int32_t>(0x80008098);
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}

// The whole start-up over the fake hostfxr; the entry points resolve to our fake start function.
class FakeRuntimeHost : public HostInstance {
public:
    void* LoadManagedFunctionPtr(std::string_view, std::string_view methodName) override
    {
        if (methodName == "Initialize")
            return reinterpret_cast<void*>(&FakeManagedInitialize);
        return reinterpret_cast<void*>(&UnexpectedManagedCall);
    }
};

// Lock guards both vectors while threads are running; the tests read them without it only after
// the join.
struct Received {
    std::mutex Lock;
    std::vector<std::string> Messages;
    std::vector<std::string> Exceptions;
};

class HostCallbackThreads : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's
        // directory.
        m_Directory = std::filesystem::temp_directory_path() / ("tovin-host-threads-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Directory);
        std::ofstream(m_Directory / "Brenn.Managed.dll").put('\0');
        std::ofstream(m_Directory / "Brenn.Managed.runtimeconfig.json") << "{}";
        HostInstance::s_GetHostFXRPath = &FakeHostFXRPath;
    }

    void TearDown() override { std::filesystem::remove_all(m_Directory); }

    void Start(MessageLevel filter)
    {
        HostSettings settings;
        settings.Directory = m_Directory.string();
        settings.MessageFilter = filter;
        // The view owns no text and the reporting thread frees its String right after the call, so
        // a copy is stored. The level goes in front as a number, which lets one comparison check
        // both.
        settings.MessageCallback = [this](std::string_view text, MessageLevel level) {
            std::lock_guard lock(m_Received.Lock);
            m_Received.Messages.push_back(std::to_string(int(level)) + " " + std::string(text));
        };
        settings.ExceptionCallback = [this](std::string_view text) {
            std::lock_guard lock(m_Received.Lock);
            m_Received.Exceptions.emplace_back(text);
        };
        ASSERT_EQ(m_Host.Initialize(std::move(settings)), HostStatus::Success);
        ASSERT_NE(s_ReportMessage, nullptr);
        ASSERT_NE(s_ReportException, nullptr);
    }

    // Runs `body(thread)` on four threads released together.
    template <typename Body>
    static void OnFourThreads(Body body)
    {
        // Each thread waits here until all four have arrived, so the calls overlap. The latch and
        // body are captured by reference, which holds because the threads are joined before this
        // method returns; t is captured by value because the loop changes it.
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                body(t);
            });
        for (std::thread& thread : threads)
            thread.join();
    }

    std::filesystem::path m_Directory;
    FakeRuntimeHost m_Host;
    Received m_Received;
};

TEST_F(HostCallbackThreads, MessagesAndExceptionsFromFourThreadsAllArriveThroughTheFilter)
{
    Start(MessageLevel::Warn | MessageLevel::Error);
    constexpr int kPerThread = 200;
    const MessageLevel levels[] = {MessageLevel::Trace, MessageLevel::Info, MessageLevel::Warn, MessageLevel::Error};
    OnFourThreads([&](int t) {
        for (int i = 0; i < kPerThread; ++i) {
            const std::string id = "thread " + std::to_string(t) + " call " + std::to_string(i);
            String message = String::New(id);
            // The index walks through the four levels, so a thread sends 50 messages of each: 100
            // pass the filter and 100 do not. Together the threads leave 400 messages but 800
            // exceptions, since the filter does not apply to exceptions.
            s_ReportMessage(message, levels[i % 4]);
            message.Free();
            String exception = String::New("System.Exception: " + id);
            s_ReportException(exception);
            exception.Free();
        }
    });

    std::vector<std::string> expectedMessages;
    std::vector<std::string> expectedExceptions;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; ++i) {
            const std::string id = "thread " + std::to_string(t) + " call " + std::to_string(i);
            if (levels[i % 4] == MessageLevel::Warn || levels[i % 4] == MessageLevel::Error)
                expectedMessages.push_back(std::to_string(int(levels[i % 4])) + " " + id);
            expectedExceptions.push_back("System.Exception: " + id);
        }
    // Arrival order differs from run to run, so both sides are sorted; equal lists then mean that
    // nothing was lost, doubled or garbled.
    std::sort(m_Received.Messages.begin(), m_Received.Messages.end());
    std::sort(m_Received.Exceptions.begin(), m_Received.Exceptions.end());
    std::sort(expectedMessages.begin(), expectedMessages.end());
    std::sort(expectedExceptions.begin(), expectedExceptions.end());
    EXPECT_EQ(m_Received.Messages, expectedMessages);
    EXPECT_EQ(m_Received.Exceptions, expectedExceptions);
}

TEST_F(HostCallbackThreads, LateCallsFromFourThreadsAfterShutdownWarnExactlyOnce)
{
    Start(MessageLevel::All);
    m_Host.Shutdown();
    OnFourThreads([](int t) {
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(g_ManagedFunctions.GetLastLoadStatusFptr(), 5);
            EXPECT_EQ(g_ManagedFunctions.CopyObjectFptr(reinterpret_cast<void*>(intptr_t(t + 1))), nullptr);
            EXPECT_TRUE(g_ManagedFunctions.GetFullTypeNameFptr(i).IsNull());
            g_ManagedFunctions.DestroyObjectFptr(reinterpret_cast<void*>(intptr_t(i + 1)));
        }
    });
    // The 4 * 100 * 4 = 1600 late calls must leave a single warning. All levels pass the filter
    // and the whole list is compared, so a stray message from start-up or shutdown would fail here
    // too.
    EXPECT_EQ(m_Received.Messages,
              std::vector<std::string>{std::to_string(int(MessageLevel::Warn)) + " managed call after host shutdown ignored"});
}

} // namespace
