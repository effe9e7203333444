/*
 * Checks that unsupported manager calls, an unknown physics backend and main-thread calls from
 * another thread end the process with exit code 1 and a message. Each statement runs in a child
 * process, so neither the exit nor the changed backend reaches the tests that follow.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Physics/PhysicsSystem.h"

using namespace Tovin;

TEST(RuntimeAssetManagerDeathTest, UnsupportedOperationsEndTheProcess)
{
    EXPECT_EXIT(Ref<RuntimeAssetManager>::Create()->EnsureCurrent(7), testing::ExitedWithCode(1), "Verify Failed");
    EXPECT_EXIT(Ref<RuntimeAssetManager>::Create()->EnsureAllLoadedCurrent(), testing::ExitedWithCode(1), "Verify Failed");
}

TEST(RuntimeAssetManagerDeathTest, UnknownPhysicsBackendEndsTheProcess)
{
    EXPECT_EXIT(
        {
            PhysicsSystem::SetPhysicsAPIType(1);
            PhysicsSystem::Init();
        },
        testing::ExitedWithCode(1), "Unknown PhysicsAPI");
}

#ifdef TV_ASSERTS
// A main-thread-only call made from another thread ends in the thread assert's message.
TEST(RuntimeAssetManagerDeathTest, MainThreadCallFromAnotherThreadEndsTheProcess)
{
    // The join keeps the child process waiting until the other thread has made the call.
    EXPECT_EXIT(
        {
            Ref<RuntimeAssetManager> manager = Ref<RuntimeAssetManager>::Create();
            std::thread([&] { manager->GetAssetAsync(7); }).join();
        },
        testing::ExitedWithCode(1), "Verify Failed \\(Tovin/src/Tovin/Asset/RuntimeAssetManager:.*Called off the main thread");
}
#endif
