/*
 * Benchmarks loading an asset pack index, testing handles against it and reading strings from a
 * file, each beside a version built on standard containers and streams. PackFile and StringFile
 * write their input to the temporary directory on first use and remember the path, so later calls
 * in the same process reuse the file. The pack is written field by field, and the baseline parser
 * must match it in order and width. Both lookup benchmarks draw the same ids from Queries.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tovin/Asset/AssetPack.h"
#include "Tovin/Serialization/FileStream.h"

using namespace Tovin;

namespace {
    constexpr uint32_t SceneCount = 100;
    constexpr uint32_t AssetsPerScene = 1000;
    constexpr int StringCount = 100000;

    std::filesystem::path BenchFile(const char* name)
    {
        return std::filesystem::temp_directory_path() / (std::string("tovin-bench-") + name);
    }

    // 100 scenes of 1,000 assets each; every record is the one trailing empty app binary.
    const std::filesystem::path& PackFile()
    {
        // The initializer runs once per process. The writer is local to the lambda, so it is
        // destroyed before the path becomes available to a caller.
        static const std::filesystem::path path = [] {
            std::filesystem::path file = BenchFile("pack.tap");
            FileStreamWriter writer(file);
            // The offset just past the index, where the shared record starts. The parts are a
            // 16-byte header, 20 bytes for the app binary's offset and size and the scene count,
            // 30 per scene and 32 per asset: 36 + 100 * (30 + 32000) = 3203036. Adding or widening
            // a field below means changing this sum.
            const uint64_t records = 16 + 20 + SceneCount * (30 + uint64_t(AssetsPerScene) * 32);
            writer.WriteRaw<uint32_t>(0x50415654);
            writer.WriteRaw<uint32_t>(3);
            writer.WriteRaw<uint64_t>(1);
            writer.WriteRaw<uint64_t>(records);
            writer.WriteRaw<uint64_t>(8);
            writer.WriteRaw<uint32_t>(SceneCount);
            for (uint64_t scene = 0; scene < SceneCount; scene++) {
                // Scene ids run from 1 to 100, well below the asset ids, so the two kinds never
                // collide in a common set.
                writer.WriteRaw<uint64_t>(scene + 1);
                writer.WriteRaw<uint64_t>(records);
                writer.WriteRaw<uint64_t>(8);
                writer.WriteRaw<uint16_t>(0);
                writer.WriteRaw<uint32_t>(AssetsPerScene);
                for (uint64_t asset = 0; asset < AssetsPerScene; asset++) {
                    // Asset ids are consecutive across scenes, from 1000000 to 1099999; asset 5 of
                    // scene index 2 is 1002005. Queries relies on this range.
                    writer.WriteRaw<uint64_t>(1000000 + scene * AssetsPerScene + asset);
                    writer.WriteRaw<uint64_t>(records);
                    writer.WriteRaw<uint64_t>(8);
                    writer.WriteRaw<uint16_t>(8);
                    writer.WriteRaw<uint16_t>(0);
                    // Fills the asset record up to 32 bytes; the baseline skips the same four.
                    writer.WriteZero(4);
                }
            }
            // These eight bytes are the record that every offset and size pair above points to.
            writer.WriteRaw<uint64_t>(0);
            return file;
        }();
        return path;
    }

    // Opens the file, takes its size from the end position, then rewinds to read it in a single
    // call.
    std::vector<char> ReadWhole(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        in.seekg(0, std::ios::end);
        std::vector<char> bytes(size_t(in.tellg()));
        in.seekg(0);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        return bytes;
    }

    // Reads one value and moves the caller's cursor past it. The copy through memcpy matters
    // because records of 30 bytes leave later fields unaligned. At least sizeof(T) bytes must
    // remain.
    template <typename T>
    T Take(const char*& bytes)
    {
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        bytes += sizeof(T);
        return value;
    }

    void AssetPackLoad_Baseline(benchmark::State& state)
    {
        for (auto _ : state) {
            std::vector<char> bytes = ReadWhole(PackFile());
            // Skips the 16-byte header and the app binary's offset and size, landing on the scene
            // count.
            const char* cursor = bytes.data() + 16 + 16;
            AssetPackFile file;
            std::unordered_set<AssetHandle> handles;
            // Room for 100 * 1001 = 100100 handles up front, so the set does not rehash while it
            // is filled.
            handles.reserve(SceneCount * (AssetsPerScene + 1));
            uint32_t scenes = Take<uint32_t>(cursor);
            for (uint32_t s = 0; s < scenes; s++) {
                AssetHandle handle = Take<uint64_t>(cursor);
                AssetPackSceneInfo& scene = file.Index.Scenes[handle];
                scene.PackedOffset = Take<uint64_t>(cursor);
                scene.PackedSize = Take<uint64_t>(cursor);
                scene.Flags = Take<uint16_t>(cursor);
                uint32_t assets = Take<uint32_t>(cursor);
                for (uint32_t a = 0; a < assets; a++) {
                    // The id is consumed here as the map key, before the statements below read the
                    // rest of the record. Every Take advances the cursor, so these statements must
                    // stay in file order.
                    AssetPackAssetInfo& info = scene.Assets[Take<uint64_t>(cursor)];
                    info.PackedOffset = Take<uint64_t>(cursor);
                    info.PackedSize = Take<uint64_t>(cursor);
                    info.Type = AssetType(Take<uint16_t>(cursor));
                    info.Flags = Take<uint16_t>(cursor);
                    cursor += 4;
                }
            }
            // Scenes and assets go into one flat set, so a single lookup could answer for either
            // kind.
            for (const auto& [handle, scene] : file.Index.Scenes) {
                handles.insert(handle);
                for (const auto& [asset, info] : scene.Assets)
                    handles.insert(asset);
            }
            benchmark::DoNotOptimize(handles.size());
        }
    }
    BENCHMARK(AssetPackLoad_Baseline)->Name("AssetPackLoad/Baseline")->Unit(benchmark::kMillisecond);

    void AssetPackLoad_Load(benchmark::State& state)
    {
        for (auto _ : state) {
            // The pack is released at the end of each iteration, so freeing it is timed, just as
            // the baseline's containers are destroyed inside its loop.
            Ref<AssetPack> pack = AssetPack::Load(PackFile());
            benchmark::DoNotOptimize(pack.Raw());
        }
        state.SetLabel("limit=2");
    }
    BENCHMARK(AssetPackLoad_Load)->Name("AssetPackLoad/Load")->Unit(benchmark::kMillisecond);

    std::vector<uint64_t> Queries()
    {
        std::vector<uint64_t> queries;
        // Odd i gives a hit: the largest, 1023, yields 1099231, still below the end of the id
        // range at 1100000. Even i starts at 5000000 and always misses.
        for (uint64_t i = 0; i < 1024; i++)
            queries.push_back(i % 2 ? 1000000 + i * 97 : 5000000 + i); // half of them in the pack
        return queries;
    }

    // Returns the id unchanged, so the baseline spends next to nothing on hashing.
    struct Identity {
        size_t operator()(uint64_t value) const noexcept { return value; }
    };

    void HandleLookup_Baseline(benchmark::State& state)
    {
        // Holds the same 100100 ids as the generated pack, so both sides find the same 512 of the
        // 1024 queries.
        std::unordered_set<uint64_t, Identity> handles;
        for (uint64_t scene = 0; scene < SceneCount; scene++) {
            handles.insert(scene + 1);
            for (uint64_t asset = 0; asset < AssetsPerScene; asset++)
                handles.insert(1000000 + scene * AssetsPerScene + asset);
        }
        const std::vector<uint64_t> queries = Queries();
        for (auto _ : state) {
            size_t found = 0;
            for (uint64_t query : queries)
                found += handles.find(query) != handles.end();
            benchmark::DoNotOptimize(found);
        }
    }
    BENCHMARK(HandleLookup_Baseline)->Name("HandleLookup/Baseline");

    void HandleLookup_IsAssetHandleValid(benchmark::State& state)
    {
        // Loaded once, outside the loop, so only the lookups are timed.
        Ref<AssetPack> pack = AssetPack::Load(PackFile());
        const std::vector<uint64_t> queries = Queries();
        for (auto _ : state) {
            size_t found = 0;
            for (uint64_t query : queries)
                found += pack->IsAssetHandleValid(query);
            benchmark::DoNotOptimize(found);
        }
        state.SetLabel("limit=1.2");
    }
    BENCHMARK(HandleLookup_IsAssetHandleValid)->Name("HandleLookup/IsAssetHandleValid");

    const std::filesystem::path& StringFile()
    {
        static const std::filesystem::path path = [] {
            std::filesystem::path file = BenchFile("strings.bin");
            FileStreamWriter writer(file);
            // Lengths cycle from 8 to 48 and letters from a to z. String 50, for example, is 8 + 9
            // = 17 copies of y.
            for (int i = 0; i < StringCount; i++)
                writer.WriteString(std::string(size_t(8 + i % 41), char('a' + i % 26)));
            return file;
        }();
        return path;
    }

    void ReadString_Baseline(benchmark::State& state)
    {
        for (auto _ : state) {
            std::ifstream in(StringFile(), std::ios::binary);
            std::string text;
            for (int i = 0; i < StringCount; i++) {
                // Each string is stored as a 64-bit length followed by its characters. The one
                // text object is reused, so its buffer seldom needs to grow after the first few
                // dozen strings.
                uint64_t size = 0;
                in.read(reinterpret_cast<char*>(&size), sizeof(size));
                text.resize(size);
                in.read(text.data(), std::streamsize(size));
            }
            benchmark::DoNotOptimize(text.data());
        }
    }
    BENCHMARK(ReadString_Baseline)->Name("ReadString/Baseline")->Unit(benchmark::kMillisecond);

    void ReadString_ReadString(benchmark::State& state)
    {
        for (auto _ : state) {
            // Opened anew in each iteration, because the baseline also pays for opening its stream
            // every time.
            FileStreamReader reader(StringFile());
            std::string text;
            for (int i = 0; i < StringCount; i++)
                reader.ReadString(text);
            benchmark::DoNotOptimize(text.data());
        }
        state.SetLabel("limit=1.5");
    }
    BENCHMARK(ReadString_ReadString)->Name("ReadString/ReadString")->Unit(benchmark::kMillisecond);
}
