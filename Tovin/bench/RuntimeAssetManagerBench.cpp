/*
 * Times getting assets from a RuntimeAssetManager against plainer work, once with every asset
 * already loaded and once from a fresh manager. The cases share one generated pack in the temp
 * directory, written on first use, and a stub serializer that reads a single byte, so the
 * manager's own cost dominates over decoding. Each manager comes from MakeManager and is shut down
 * before the next one is made.
 */
#include <filesystem>
#include <memory>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Asset/AssetPack.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/FileStream.h"

using namespace Tovin;

namespace {
    // Texture handles run from 1000 to 1999, clear of the scene's handle 1.
    constexpr uint64_t FirstAsset = 1000;
    constexpr uint64_t AssetCount = 1000;

    class BenchTexture : public Asset {
    public:
        AssetType GetAssetType() const override { return AssetType::Texture; }
    };

    // Reads the record's one byte, as the smallest real record read would.
    class BenchSerializer : public PendingAssetSerializer {
    public:
        // Seeks to the record's own offset first, so records can be read in any order; a failed
        // seek or read gives null instead of a texture.
        Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override
        {
            stream.SetStreamPosition(info.PackedOffset);
            char byte = 0;
            stream.ReadData(&byte, 1);
            return stream.IsStreamGood() ? Ref<Asset>(Ref<BenchTexture>::Create()) : nullptr;
        }
    };

    // One scene (handle 1) listing 1,000 textures of one byte each.
    const std::filesystem::path& PackFile()
    {
        // The static initialiser runs once per process, so later managers reopen the same file
        // without writing it again.
        static const std::filesystem::path path = [] {
            std::filesystem::path file = std::filesystem::temp_directory_path() / "tovin-bench-runtime-assets.tap";
            FileStreamWriter writer(file);
            // Bytes before the first record: 16 for the first three writes, 20 for the next three,
            // 30 for the scene entry and 32 per texture, 32,066 in all. A field added or resized
            // below must change this sum, or every offset written is wrong.
            const uint64_t records = 16 + 20 + 30 + AssetCount * 32;
            const std::string scene = "Scene";
            // The scene record is an 8-byte length and 5 characters, so texture bytes start at
            // 32,066 + 13 = 32,079; texture 3 sits at 32,082.
            const uint64_t firstRecord = records + 8 + scene.size();
            writer.WriteRaw<uint32_t>(AssetPackFile::MagicNumber);
            writer.WriteRaw<uint32_t>(AssetPackFile::CurrentVersion);
            writer.WriteRaw<uint64_t>(1);
            // Position and size of the closing 8-byte value: 32,079 + 1,000 = 33,079.
            writer.WriteRaw<uint64_t>(firstRecord + AssetCount);
            writer.WriteRaw<uint64_t>(8);
            writer.WriteRaw<uint32_t>(1);
            writer.WriteRaw<uint64_t>(1);
            writer.WriteRaw<uint64_t>(records);
            writer.WriteRaw<uint64_t>(8 + scene.size());
            writer.WriteRaw<uint16_t>(0);
            writer.WriteRaw<uint32_t>(AssetCount);
            for (uint64_t asset = 0; asset < AssetCount; asset++) {
                writer.WriteRaw<uint64_t>(FirstAsset + asset);
                writer.WriteRaw<uint64_t>(firstRecord + asset);
                writer.WriteRaw<uint64_t>(1);
                writer.WriteRaw<uint16_t>(uint16_t(AssetType::Texture));
                writer.WriteRaw<uint16_t>(0);
                // Pads the 28 bytes of fields to the 32 that the offsets count on.
                writer.WriteZero(4);
            }
            writer.WriteString(scene);
            for (uint64_t asset = 0; asset < AssetCount; asset++)
                writer.WriteRaw<uint8_t>(uint8_t(asset));
            writer.WriteRaw<uint64_t>(0);
            return file;
        }();
        return path;
    }

    Ref<RuntimeAssetManager> MakeManager()
    {
        Ref<RuntimeAssetManager> manager = Ref<RuntimeAssetManager>::Create();
        // The serializer is set on AssetImporter, not on this manager, so it replaces the texture
        // serializer for the whole process.
        AssetImporter::SetSerializerForTesting(AssetType::Texture, std::make_unique<BenchSerializer>());
        manager->SetAssetPack(AssetPack::Load(PackFile()));
        return manager;
    }

    // The bare work of a main-thread get of a loaded asset: the memory-only table under a shared lock, then
    // the loaded table, then the copy of the reference.
    void LoadedGet_Baseline(benchmark::State& state)
    {
        std::shared_mutex mutex;
        std::unordered_map<uint64_t, Ref<Asset>> memory;
        std::unordered_map<uint64_t, Ref<Asset>> loaded;
        for (uint64_t i = 0; i < AssetCount; i++)
            loaded[FirstAsset + i] = Ref<BenchTexture>::Create();
        // The index wraps, so handles repeat in order: 999 gives 1999 and 1000 gives 1000 again.
        uint64_t i = 0;
        for (auto _ : state) {
            uint64_t handle = FirstAsset + (i++ % AssetCount);
            Ref<Asset> result;
            {
                std::shared_lock lock(mutex);
                // The table stays empty, so this lookup misses and its cost is the lock and a
                // failed find.
                if (auto it = memory.find(handle); it != memory.end())
                    result = it->second;
            }
            if (!result) {
                if (auto it = loaded.find(handle); it != loaded.end())
                    result = it->second;
            }
            benchmark::DoNotOptimize(result.Raw());
        }
    }
    BENCHMARK(LoadedGet_Baseline)->Name("LoadedGet/Baseline");

    template <bool Async>
    void LoadedGet_Manager(benchmark::State& state)
    {
        Ref<RuntimeAssetManager> manager = MakeManager();
        // Loads everything before timing starts, so the loop below meets only loaded assets.
        for (uint64_t i = 0; i < AssetCount; i++)
            manager->GetAsset(FirstAsset + i);
        uint64_t i = 0;
        for (auto _ : state) {
            uint64_t handle = FirstAsset + (i++ % AssetCount);
            if constexpr (Async) {
                AsyncAssetResult result = manager->GetAssetAsync(handle);
                benchmark::DoNotOptimize(result.Asset.Raw());
            } else {
                Ref<Asset> result = manager->GetAsset(handle);
                benchmark::DoNotOptimize(result.Raw());
            }
        }
        state.SetLabel("limit=1.5");
        manager->Shutdown();
    }
    BENCHMARK(LoadedGet_Manager<false>)->Name("LoadedGet/GetAsset");
    BENCHMARK(LoadedGet_Manager<true>)->Name("LoadedGet/GetAssetAsync");

    void LoadAll_Baseline(benchmark::State& state)
    {
        for (auto _ : state) {
            // Opening the pack, and writing it on the first call, stays out of the measured time.
            state.PauseTiming();
            Ref<RuntimeAssetManager> manager = MakeManager();
            state.ResumeTiming();
            for (uint64_t i = 0; i < AssetCount; i++)
                benchmark::DoNotOptimize(manager->GetAsset(FirstAsset + i).Raw());
            state.PauseTiming();
            manager->Shutdown();
            // Drops the reference while the clock is stopped; left to the end of the scope, the
            // manager's destruction would be timed.
            manager = nullptr;
            state.ResumeTiming();
        }
    }
    BENCHMARK(LoadAll_Baseline)->Name("LoadAll/Baseline")->Unit(benchmark::kMillisecond);

    // Every asset requested at once, then synchronised until all arrived, as frames would.
    void LoadAll_Async(benchmark::State& state)
    {
        for (auto _ : state) {
            state.PauseTiming();
            Ref<RuntimeAssetManager> manager = MakeManager();
            state.ResumeTiming();
            for (uint64_t i = 0; i < AssetCount; i++)
                manager->GetAssetAsync(FirstAsset + i);
            // The handles are distinct, so the count reaches 1,000 only when every texture has
            // arrived; yielding gives the loading thread a turn before each sync.
            while (manager->GetLoadedAssets().size() < AssetCount) {
                std::this_thread::yield();
                manager->SyncWithAssetThread();
            }
            state.PauseTiming();
            manager->Shutdown();
            manager = nullptr;
            state.ResumeTiming();
        }
        state.SetLabel("limit=1.3");
    }
    BENCHMARK(LoadAll_Async)->Name("LoadAll/GetAssetAsync")->Unit(benchmark::kMillisecond);
}
