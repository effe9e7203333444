/*
 * Tests the basic pieces that the rest of the editor relies on: logging, the search for the
 * resource folder, the current context of a thread, and event signals. Several of them keep state
 * beyond a single test, so the tests restore it at the end. The signal tests fix what happens when
 * subscribers come and go, including during an emission.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Core/CurrentContext.h"
#include "Core/EditorEvents.h"
#include "Core/KavLog.h"
#include "Core/ResourceRoot.h"
#include "Files/DocumentState.h"
#include "KavFixtures.h"
#include "Support/TestSupport.h"

namespace Kav {
namespace {

TEST(KavLogTest, WritesOnlyWhenSwitchedOnAndSinkGetsTheLineUnchanged)
{
    EXPECT_FALSE(KavLog::isEnabled());
    {
        Testing::KavLogCapture capture;
        EXPECT_TRUE(KavLog::isEnabled());
        // Level 7 has no name of its own; the sink still gets the plain number.
        KavLog::write(7, "Settings", "odd level");
        EXPECT_EQ(capture.text(), "7 [Settings] odd level\n");
    }
    EXPECT_FALSE(KavLog::isEnabled());
}

TEST(KavLogTest, StandardStreamsCarryTheLevelPrefix)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // With no capture active the lines go to the standard streams: level 1 to stdout, level 3 to
    // stderr, and the unknown level 9 to stdout without a level tag.
    KavLog::write(1, "Settings", "to out");
    KavLog::write(3, "Kav", "to err");
    KavLog::write(9, "Kav", "no prefix");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "[INFO][Settings] to out\n[Kav] no prefix\n");
    EXPECT_EQ(err, "[ERROR][Kav] to err\n");
}

TEST(KavResourceRootTest, FirstCompleteCandidateWins)
{
    Tovin::Testing::TempDirectory directory;
    const std::filesystem::path work = directory.Path() / "work";
    std::filesystem::create_directories(work / "kav" / "fonts"); // no "settings": skipped
    std::filesystem::create_directories(directory.Path() / "kav" / "fonts");
    std::filesystem::create_directories(directory.Path() / "kav" / "settings");
    Tovin::Testing::ScopedCurrentDirectory current(work);
    // The folder in the working directory lacks "settings", so its sibling one level up wins. The
    // path comes back with "/.." still in it.
    EXPECT_EQ(getKavResourceRoot(), std::filesystem::current_path().string() + "/../kav");

    std::filesystem::remove_all(directory.Path() / "kav");
    // With no complete candidate left the search falls back to the working directory itself.
    EXPECT_EQ(getKavResourceRoot(), ".");

    // A custom root is returned as given, without a check that it exists.
    setCustomKavResourceRoot("/nowhere/at/all");
    EXPECT_TRUE(hasCustomKavResourceRoot());
    EXPECT_EQ(getKavResourceRoot(), "/nowhere/at/all");
    // Ends the override, which would otherwise carry over into later tests.
    setCustomKavResourceRoot("");
    EXPECT_FALSE(hasCustomKavResourceRoot());
}

TEST(KavCurrentContextTest, IsPerThread)
{
    // A made-up address, good for storing and comparing but not for dereferencing.
    auto* context = reinterpret_cast<KavContext*>(0x1234);
    SetCurrentContext(context);
    // Starts out non-null, so the null seen below must have come from the other thread.
    KavContext* seen = context;
    std::thread([&] { seen = GetCurrentContext(); }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(GetCurrentContext(), context);
    SetCurrentContext(nullptr);
}

TEST(KavEventSignalTest, IdsIncreaseAndAreNeverReused)
{
    EventSignal<int> signal;
    const uint64_t first = signal.subscribe([](int) {});
    const uint64_t second = signal.subscribe([](int) {});
    EXPECT_EQ(second, first + 1);
    signal.unsubscribe(second);
    // Repeated and unknown ids are ignored, which leaves the first subscriber in place.
    signal.unsubscribe(second);
    signal.unsubscribe(999);
    EXPECT_EQ(signal.subscriberCount(), 1u);
    // The id of the removed subscriber is not handed out again, so a stale id cannot remove
    // somebody else's subscription.
    EXPECT_EQ(signal.subscribe([](int) {}), second + 1);
}

TEST(KavEventSignalTest, ChangesDuringAnEmissionTakeEffectFromTheNextOne)
{
    EventSignal<> signal;
    std::vector<std::string> calls;
    uint64_t selfId = 0;
    // selfId is captured by reference because its value is known only after subscribe has
    // returned.
    selfId = signal.subscribe([&] {
        calls.push_back("self");
        signal.unsubscribe(selfId);
        signal.subscribe([&] { calls.push_back("late"); });
    });
    signal.subscribe([&] { calls.push_back("after"); });
    signal.emit();
    // Removing the running subscriber does not make the emission skip the next one, and "late"
    // waits for the following emission.
    EXPECT_EQ(calls, (std::vector<std::string> { "self", "after" }));
    calls.clear();
    signal.emit();
    EXPECT_EQ(calls, (std::vector<std::string> { "after", "late" }));
}

TEST(KavEventSignalTest, PathDocumentSubscribersShareTheDocument)
{
    EditorEvents events;
    // Addresses are compared to show that each subscriber gets the caller's document and not a
    // copy.
    DocumentState* seen[2] = {};
    events.fileOpened.subscribe([&](const std::string&, DocumentState& doc) { seen[0] = &doc; });
    events.fileOpened.subscribe([&](const std::string&, DocumentState& doc) { seen[1] = &doc; });
    DocumentState document;
    events.fileOpened.emitPathDocument("a.cpp", document);
    EXPECT_EQ(seen[0], &document);
    EXPECT_EQ(seen[1], &document);
}

} // namespace
} // namespace Kav
