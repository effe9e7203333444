/*
 * Checks under load that replacing an asset leaves no moment in which its handle gives nothing.
 * All assets are loaded and synced before the readers start, so a null they count comes from the
 * reloading. The readers share only atomic counters with the main thread, which judges them after
 * the join.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/MainThread.h"

using namespace Tovin;
using namespace Tovin::Testing;

// Four threads read 200 loaded assets for a second while the main thread asks for them, syncs and changes
// their files, so the asset thread reloads them and the main thread swaps them in.
TEST(EditorAssetStressTest, LoadedAssetsStayVisibleWhileTheyReload)
{
    SetMainThread();
    LogCapture log;
    TestProject project;
    std::vector<RegistryEntry> entries;
    for (uint64_t handle = 1; handle <= 200; handle++) {
        const std::string name = "T/" + std::to_string(handle) + ".png";
        project.Write(name);
        entries.push_back({ handle, name, "Texture" });
    }
    project.WriteRegistry(entries);
    SerializerLog serializers;
    ActiveEditorProject editor(project);
    InstallFileSerializers(serializers, { AssetType::Texture });
    for (uint64_t handle = 1; handle <= 200; handle++)
        ASSERT_TRUE(editor->GetAsset(handle));
    editor->SyncWithAssetThread();

    std::atomic<bool> running = true;
    std::atomic<int> nulls = 0, reads = 0;
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 4; reader++) {
        readers.emplace_back([&, reader] {
            // Each reader starts one handle further on and wraps from 200 back to 1.
            for (uint64_t handle = 1 + reader; running; handle = handle % 200 + 1) {
                if (!editor->GetAsset(handle) || !editor->IsAssetValid(handle))
                    nulls++;
                reads++;
            }
        });
    }

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int moved = 0;
    for (uint64_t round = 0; std::chrono::steady_clock::now() < end; round++) {
        const uint64_t handle = round % 200 + 1;
        EXPECT_TRUE(editor->GetAssetAsync(handle).IsReady);
        editor->SyncWithAssetThread();
        if (round % 50 == 0) {
            // Rounds 0, 50, 100 and 150 touch handles 1, 51, 101 and 151; round 200 returns to 1.
            // The shift runs from 1 to 7 and is never 0, which would leave the time as it was.
            project.MoveFileTime("T/" + std::to_string(handle) + ".png", int(round % 7) + 1);
            moved++;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Cleared before the joins, as the readers loop until they see it.
    running = false;
    for (std::thread& reader : readers)
        reader.join();

    EXPECT_EQ(nulls, 0);
    EXPECT_GT(reads, 0);
    EXPECT_GT(moved, 0);
    // The first pass accounts for 200 loads, so one more proves a reload.
    EXPECT_GT(serializers.Loads, 200); // some files were reloaded
}
