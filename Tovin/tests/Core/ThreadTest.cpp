/*
 * Checks the thread wrapper's life cycle and what naming does to a thread. Dispatch starts the
 * function and Join returns the wrapper to its empty state. Promises hold the new thread back
 * until the main thread has finished the step under test.
 */
#include <future>
#include <string>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>
#include <sched.h>

#include "Support/TestSupport.h"
#include "Tovin/Core/Thread.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

cpu_set_t CurrentAffinity()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // A pid of 0 asks about the calling thread, so each thread has to call this for itself.
    sched_getaffinity(0, sizeof(set), &set);
    return set;
}

} // namespace

TEST(ThreadTest, EmptyWrapperHasNullIdAndJoinDoesNothing)
{
    Thread thread("Idle Worker");
    EXPECT_EQ(thread.GetID(), std::thread::id());
    thread.SetName(thread.GetName());
    thread.Join();
    EXPECT_EQ(thread.GetName(), "Idle Worker");
}

TEST(ThreadTest, JoinFromTheWrappedThreadThrowsDeadlock)
{
    Thread thread("Self Joiner");
    std::promise<void> started;
    std::future<void> startedSignal = started.get_future();
    std::errc caught {};
    thread.Dispatch([&] {
        startedSignal.wait(); // the wrapper holds this thread from here on
        try {
            // A thread waiting for itself would never finish. The refused join leaves the wrapper
            // holding the thread, so the main thread can still join it below.
            thread.Join();
        } catch (const std::system_error& error) {
            caught = std::errc(error.code().value());
        }
    });
    EXPECT_NE(thread.GetID(), std::thread::id());
    started.set_value();
    thread.Join();
    EXPECT_EQ(caught, std::errc::resource_deadlock_would_occur);
    EXPECT_EQ(thread.GetID(), std::thread::id());
}

TEST(ThreadTest, NamedThreadIsPinnedToProcessorThreeWhenAllowed)
{
    const cpu_set_t before = CurrentAffinity();
    Thread thread("Asset Thread");
    std::promise<void> named;
    std::future<void> namedSignal = named.get_future();
    std::string comm;
    cpu_set_t after;
    thread.Dispatch([&] {
        namedSignal.wait();
        comm = CurrentThreadName();
        after = CurrentAffinity();
    });
    // The name is applied from outside while the thread waits, and only then may it read its own
    // name and affinity.
    thread.SetName(thread.GetName());
    named.set_value();
    thread.Join();

    EXPECT_EQ(comm, "Asset Thread");
    // Processor 3 may be missing or not allowed for this process; then the mask must stay as it
    // was.
    if (CPU_ISSET(3, &before)) {
        EXPECT_EQ(CPU_COUNT(&after), 1);
        EXPECT_TRUE(CPU_ISSET(3, &after));
    } else {
        EXPECT_TRUE(CPU_EQUAL(&before, &after));
    }
}

TEST(ThreadTest, SetCurrentThreadNameLeavesAffinityAlone)
{
    std::string comm;
    bool sameAffinity = false;
    std::thread worker([&] {
        cpu_set_t before = CurrentAffinity();
        // Unlike the wrapper's SetName, this free function changes only the name.
        SetCurrentThreadName("Audio Thread");
        comm = CurrentThreadName();
        cpu_set_t after = CurrentAffinity();
        sameAffinity = CPU_EQUAL(&before, &after);
    });
    worker.join();
    EXPECT_EQ(comm, "Audio Thread");
    EXPECT_TRUE(sameAffinity);
}
