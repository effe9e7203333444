/*
 * Packs fifty generated prefabs, queues them all for the asset thread, and keeps making, finding
 * and dropping scenes on the main thread until the results have come over. What is written for a
 * handle and what is checked at the end follow from the same arithmetic on that handle, so a
 * prefab mixed up with another one shows. Finished loads are taken over by the sync call, which is
 * why the loop waits, syncs and then asks again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "Asset/RuntimeAssetTestSupport.h"
#include "PackTools/PackWriter.h"
#include "Support/NullRenderer.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Scene/Serialization/PrefabSerializer.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Asset/RuntimeAssetSystem.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Scene/Prefab.h"
#include "Tovin/Serialization/StreamWriter.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Handles run from 5000 to 5049. Entity ids are the handle times 10 plus 0 to 2, so no two prefabs
// share one: 5000 uses 50000 to 50002 and 5001 starts at 50010.
constexpr uint64_t FirstPrefab = 5000;
constexpr uint64_t PrefabCount = 50;

// A crate with a lid and a label; the crate's tag names its prefab.
std::string PrefabText(uint64_t handle)
{
    Ref<Prefab> prefab = Ref<Prefab>::Create();
    Scene& scene = *prefab->Scene;
    Entity crate = scene.CreateEntityWithID(handle * 10, EntityDomain::Client, "Crate" + std::to_string(handle));
    Entity lid = scene.CreateEntityWithID(handle * 10 + 1, EntityDomain::Client, "Lid");
    Entity label = scene.CreateEntityWithID(handle * 10 + 2, EntityDomain::Both, "Label");
    lid.SetParent(crate);
    label.SetParent(crate);
    // The mass runs from 1 to 7 with the handle: 5000 % 7 is 2, which gives 3, and 5001 gives 4.
    crate.AddComponent<RigidBodyComponent>().Mass = float(handle % 7 + 1);
    crate.AddComponent<BoxColliderComponent>().HalfSize = {1.0f, 0.5f, 0.25f};
    return PrefabSerializer::SerializeToYAML(prefab);
}

Ref<AssetPack> WritePrefabPack(const std::filesystem::path& path)
{
    PackWriter writer;
    writer.AddScene(100, "Scene: 100");
    for (uint64_t handle = FirstPrefab; handle < FirstPrefab + PrefabCount; handle++) {
        const std::string text = PrefabText(handle);
        // The text is captured by copy: the loop's string is gone by the time Write runs, and a
        // reference to it would dangle.
        writer.AddAsset({100}, handle, AssetType::Prefab, 0, [text](StreamWriter& stream, AssetSerializationInfo& info) {
            // Offset and size come from the stream position around the write, so the size covers
            // whatever WriteString puts down, not just the characters.
            info.Offset = stream.GetStreamPosition();
            stream.WriteString(text);
            info.Size = stream.GetStreamPosition() - info.Offset;
            return true;
        });
    }
    // A function that returns a value cannot use ASSERT_TRUE; the test asserts on the returned
    // pack instead.
    EXPECT_TRUE(writer.Write(path, 1)) << writer.GetError();
    return AssetPack::Load(path);
}

} // namespace

// Prefab reads build their scenes on the asset thread, entering and leaving the live-scene registry, while
// the main thread makes and drops scenes of its own and looks them up.
TEST(PrefabLoadThreadsTest, PrefabsLoadOnTheAssetThreadWhileTheMainThreadMakesScenes)
{
    SetMainThread();
    NullRendererScope renderer;
    TempDirectory dir;
    Ref<RuntimeAssetManager> manager = Ref<RuntimeAssetManager>::Create();
    Ref<AssetPack> pack = WritePrefabPack(dir.Path() / "AssetPack.tap");
    ASSERT_TRUE(pack);
    manager->SetAssetPack(pack);

    for (uint64_t handle = FirstPrefab; handle < FirstPrefab + PrefabCount; handle++)
        EXPECT_FALSE(manager->GetAssetAsync(handle).IsReady);

    std::map<uint64_t, Ref<Asset>> loaded;
    int scenesMade = 0, lookupsWrong = 0;
    // A load that never arrives ends in the size check after the loop instead of an endless wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (loaded.size() < PrefabCount && std::chrono::steady_clock::now() < deadline) {
        std::vector<Ref<Scene>> scenes;
        for (int i = 0; i < 4; i++) {
            scenes.push_back(Ref<Scene>::Create("Main" + std::to_string(i), false, true));
            scenes.back()->CreateEntity("Probe");
            scenesMade++;
        }
        for (const Ref<Scene>& scene : scenes) {
            if (Scene::GetScene(scene->GetUUID()).Raw() != scene.Raw())
                lookupsWrong++;
        }
        // The id is copied out first, because clear() drops the test's references. The lookup
        // after it must find nothing, so the registry must not keep a scene alive.
        const UUID gone = scenes.front()->GetUUID();
        scenes.clear();
        if (Scene::GetScene(gone))
            lookupsWrong++;

        // Waits for a millisecond at most, so the loop soon goes back to making scenes.
        manager->GetAssetThread()->WaitForResults(std::chrono::milliseconds(1));
        manager->SyncWithAssetThread();
        for (uint64_t handle = FirstPrefab; handle < FirstPrefab + PrefabCount; handle++) {
            if (loaded.contains(handle))
                continue;
            AsyncAssetResult result = manager->GetAssetAsync(handle);
            if (result.IsReady)
                loaded[handle] = result.Asset;
        }
    }

    EXPECT_EQ(lookupsWrong, 0);
    EXPECT_GT(scenesMade, 0);
    // The loop below visits only what was loaded, so a prefab that never came has to be caught
    // here.
    ASSERT_EQ(loaded.size(), PrefabCount);
    for (const auto& [handle, asset] : loaded) {
        ASSERT_TRUE(asset) << handle;
        ASSERT_EQ(asset->GetAssetType(), AssetType::Prefab) << handle;
        Ref<Prefab> prefab = asset.As<Prefab>();
        Entity crate = prefab->Scene->TryGetEntityWithUUID(handle * 10);
        ASSERT_TRUE(crate.IsValid()) << handle;
        EXPECT_EQ(crate.Name(), "Crate" + std::to_string(handle));
        EXPECT_EQ(crate.GetComponent<RigidBodyComponent>().Mass, float(handle % 7 + 1));
        EXPECT_EQ(crate.GetComponent<RelationshipComponent>().Children.size(), 2u);
        EXPECT_EQ(prefab->Scene->GetEntityMap().size(), 3u);
    }
    // Drops the test's references first, so the prefabs and their scenes do not outlive the
    // shutdown because of this map.
    loaded.clear();
    manager->Shutdown();
    AssetImporter::Shutdown();
}
