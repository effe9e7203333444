#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/MainThread.h"

using namespace Tovin;
using namespace Tovin::Testing;

// Four threads read 200 loaded assets while the main thread asks for them, syncs and changes their files,
// so the asset thread reloads them and the main thread swaps them in.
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
            for (uint64_t handle = 1 + reader; running; handle = handle % 200 + 1) {
                if (!editor->GetAsset(handle) || !editor->IsAssetValid(handle))
                    nulls++;
                reads++;
            }
        });
    }

    // The main thread asks, syncs and moves file times; the asset thread's file check then reloads the moved
    // files, and the syncs that follow swap them in while the readers read.
    int moved = 0;
    auto round = [&](uint64_t index, bool move) {
        const uint64_t handle = index % 200 + 1;
        EXPECT_TRUE(editor->GetAssetAsync(handle).IsReady);
        editor->SyncWithAssetThread();
        if (move && index % 50 == 0) {
            project.MoveFileTime("T/" + std::to_string(handle) + ".png", int(index % 7) + 1);
            moved++;
        }
    };
    for (uint64_t index = 0; index < 1000; index++)
        round(index, true);
    const bool reloaded = serializers.WaitForLoads(201); // a moved file was read again
    for (uint64_t index = 0; index < 2000; index++)
        round(index, false);
    running = false;
    for (std::thread& reader : readers)
        reader.join();

    EXPECT_TRUE(reloaded) << serializers.Loads << " loads";
    EXPECT_EQ(nulls, 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(moved, 20);
}
