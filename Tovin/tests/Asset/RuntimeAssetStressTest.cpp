/*
 * Runs one RuntimeAssetManager under load for about a second: four reader threads call GetAsset
 * over 200 packed handles while the test's own thread requests the same handles with GetAssetAsync
 * and takes finished loads over with SyncWithAssetThread. An answer counts as bad when it is null
 * or not a texture. The threads report through atomic counters, which are checked after the
 * readers are joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Asset/RuntimeAssetTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetThreading.h"
#include "Tovin/Asset/RuntimeAssetManager.h"

using namespace Tovin;
using namespace Tovin::Testing;

// Four threads read through GetAsset while the main thread queues and takes loads over, as the player's
// frame loop does.
TEST(RuntimeAssetStressTest, OtherThreadsGetWhileTheMainThreadSyncs)
{
    constexpr uint64_t First = 1000, Count = 200;
    SetMainThread();
    NullRendererScope renderer; // a load not taken over yet answers with the white texture
    TempDirectory dir;
    LogCapture log;
    SerializerLog serializers;
    std::vector<PackAsset> assets;
    for (uint64_t handle = First; handle < First + Count; handle++)
        assets.push_back({ handle });

    Ref<RuntimeAssetManager> manager = Ref<RuntimeAssetManager>::Create();
    InstallTestSerializers(serializers);
    manager->SetAssetPack(WriteTestPack(dir.Path() / "AssetPack.tap", { 100 }, assets));

    std::atomic<bool> stop = false;
    std::atomic<int> bad = 0, reads = 0;
    std::vector<std::thread> readers;
    for (uint64_t seed = 0; seed < 4; seed++) {
        readers.emplace_back([&, seed] {
            for (uint64_t i = seed * 37; !stop; i++) {
                // 7919 and 200 share no factor, so a reader visits all 200 handles before
                // repeating one. The step is 7919 % 200 = 119: i = 0 reads handle 1000, i = 1
                // reads 1119.
                Ref<Asset> asset = manager->GetAsset(First + (i * 7919) % Count);
                if (!asset || asset->GetAssetType() != AssetType::Texture)
                    bad++;
                reads++;
            }
        });
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (uint64_t i = 0; std::chrono::steady_clock::now() < end; i++) {
        AsyncAssetResult result = manager->GetAssetAsync(First + i % Count);
        if (!result.Asset || result.Asset->GetAssetType() != AssetType::Texture)
            bad++;
        manager->SyncWithAssetThread();
    }
    stop = true;
    // The readers use the manager by reference, so they must end before Shutdown.
    for (std::thread& reader : readers)
        reader.join();

    EXPECT_EQ(bad, 0);
    // Without this, readers that never ran would pass with bad at 0.
    EXPECT_GT(reads, 0);
    manager->Shutdown();
    AssetImporter::Shutdown();
}
