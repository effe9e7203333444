/*
 * Times three jobs of the editor's asset code, each as a Baseline that does the bare work by hand
 * and a Subject that calls the real code: getting a loaded asset, loading a registry file and
 * finding a file that has moved. BenchProject writes a throwaway project to disk, and
 * ActiveManager makes it the active project with a manager of its own. The project must be built
 * before the manager and outlive it. Set-up such as writing files and the first loads stays
 * outside the timed loops.
 */
#include <filesystem>
#include <fstream>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetRegistryFile.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Project/Project.h"

using namespace Tovin;

namespace {
    class BenchTexture : public Asset {
    public:
        AssetType GetAssetType() const override { return AssetType::Texture; }
    };

    // Loads without reading the file, so the loads cost the manager's own work only.
    class BenchSerializer : public PendingAssetSerializer {
    public:
        // Ignores the metadata and always succeeds, so the one-byte files that BenchProject writes
        // count as loadable textures.
        bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override
        {
            asset = Ref<BenchTexture>::Create();
            return true;
        }
    };

    void WriteFile(const std::filesystem::path& path, const std::string& text)
    {
        // An ofstream makes no folders, so without this the open would fail and the text would be
        // lost with no error.
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
    }

    // A project below the temp folder with `count` textures spread over 20 folders, and the registry text
    // that lists them (handles 1..count), written as AssetRegistry.tvr when `registered`.
    struct BenchProject {
        std::filesystem::path Directory;
        std::string RegistryText;

        BenchProject(const std::string& name, uint64_t count, bool registered)
        {
            // Per process: benchmark runs of other checkouts share the temp folder.
            Directory = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
            // Clears what an aborted run with the same process id may have left. A folder that
            // doesn't exist is no error here.
            std::filesystem::remove_all(Directory);
            RegistryText = "Assets:\n";
            for (uint64_t i = 1; i <= count; i++) {
                // For example, 7 gives Folder7/Texture7.png and 20 gives Folder0/Texture20.png.
                // The registry baseline builds its paths with the same formula, and the relocate
                // benchmark counts on Texture7.png being in Folder7, so change them together.
                const std::string path = "Folder" + std::to_string(i % 20) + "/Texture" + std::to_string(i) + ".png";
                WriteFile(Directory / "Assets" / path, "A");
                RegistryText += "  - Handle: " + std::to_string(i) + "\n    FilePath: " + path + "\n    Type: Texture\n";
            }
            // Without this the registry text lives in memory only, and a manager opened on the
            // project finds no registry file.
            if (registered)
                WriteFile(RegistryPath(), RegistryText);
        }
        ~BenchProject() { std::filesystem::remove_all(Directory); }

        std::filesystem::path AssetDirectory() const { return Directory / "Assets"; }
        std::filesystem::path RegistryPath() const { return AssetDirectory() / "AssetRegistry.tvr"; }
    };

    // The project active with an editor manager for the object's lifetime.
    struct ActiveManager {
        Ref<EditorAssetManager> Manager;

        explicit ActiveManager(const BenchProject& project)
        {
            // The thread that builds this object becomes the main thread, since the get being
            // measured is the main-thread one.
            SetMainThread();
            Ref<Project> active = Ref<Project>::Create();
            active->Config.ProjectDirectory = project.Directory;
            // The manager is created without arguments, so the project it works on has to be
            // active by then.
            Project::SetActiveProject(active);
            Manager = Ref<EditorAssetManager>::Create();
            Project::SetActiveAssetManager(Manager);
            // Must be in place before the first GetAsset of a texture, or the load would go to
            // another serializer and cost more than the manager's work.
            AssetImporter::SetSerializerForTesting(AssetType::Texture, std::make_unique<BenchSerializer>());
        }
        ~ActiveManager()
        {
            // The manager shuts down while it and its project are still the active ones. Only then
            // are both cleared, and the importer, which holds the bench serializer, goes last.
            Manager->Shutdown();
            Project::SetActiveAssetManager(nullptr);
            Project::SetActiveProject(nullptr);
            AssetImporter::Shutdown();
        }
    };

    constexpr uint64_t LoadedCount = 1000;

    // The bare work of a main-thread get of a loaded asset: shared-locked finds in the memory-only table and
    // in the registry (copying the record), a find in the loaded table, the copy of the reference.
    void EditorGetAsset_Baseline(benchmark::State& state)
    {
        std::shared_mutex memoryMutex, registryMutex;
        // `memory` stays empty, so its find misses every time and each get goes on to the
        // registry, as it does for an asset that comes from a file.
        std::unordered_map<AssetHandle, Ref<Asset>> memory, loaded;
        std::unordered_map<AssetHandle, AssetMetadata> registry;
        for (uint64_t i = 1; i <= LoadedCount; i++) {
            AssetMetadata metadata;
            metadata.Handle = i;
            metadata.Type = AssetType::Texture;
            metadata.FilePath = "Folder" + std::to_string(i % 20) + "/Texture" + std::to_string(i) + ".png";
            metadata.IsDataLoaded = true;
            registry[i] = metadata;
            loaded[i] = Ref<BenchTexture>::Create();
        }
        uint64_t i = 0;
        for (auto _ : state) {
            // Cycles through the handles: i = 0 gives 1, i = 999 gives 1000 and i = 1000 gives 1
            // again.
            const AssetHandle handle = 1 + (i++ % LoadedCount);
            Ref<Asset> result;
            {
                std::shared_lock lock(memoryMutex);
                if (auto it = memory.find(handle); it != memory.end())
                    result = it->second;
            }
            if (!result) {
                // The record is copied, path string included, because it is read after the
                // registry lock has been released.
                AssetMetadata metadata;
                {
                    std::shared_lock lock(registryMutex);
                    if (auto it = registry.find(handle); it != registry.end())
                        metadata = it->second;
                }
                if (metadata.IsDataLoaded) {
                    if (auto it = loaded.find(handle); it != loaded.end())
                        result = it->second;
                }
            }
            benchmark::DoNotOptimize(result.Raw());
        }
    }
    BENCHMARK(EditorGetAsset_Baseline)->Name("EditorGetAsset/Baseline");

    void EditorGetAsset_Subject(benchmark::State& state)
    {
        BenchProject project("tovin-bench-editor-get", LoadedCount, true);
        // Declared after the project, so it is destroyed first and the manager is shut down before
        // the folder is deleted.
        ActiveManager active(project);
        // Loads each texture once beforehand, so the timed gets meet loaded assets only.
        for (uint64_t i = 1; i <= LoadedCount; i++)
            active.Manager->GetAsset(i);
        uint64_t i = 0;
        for (auto _ : state) {
            Ref<Asset> result = active.Manager->GetAsset(1 + (i++ % LoadedCount));
            benchmark::DoNotOptimize(result.Raw());
        }
        state.SetLabel("limit=1.3");
    }
    BENCHMARK(EditorGetAsset_Subject)->Name("EditorGetAsset/Subject");

    constexpr uint64_t RegistryCount = 10000;

    const BenchProject& RegistryProject()
    {
        // Built at the first call and shared by both registry benchmarks, so the 10,000 files are
        // written once and deleted at process exit. It is unregistered, so the manager doesn't
        // know handles 1..10000 before the timed load.
        static const BenchProject project("tovin-bench-editor-registry", RegistryCount, false);
        return project;
    }

    // Parsing the text and one existence test per entry: the least a reader of the file must do.
    void EditorRegistryLoad_Baseline(benchmark::State& state)
    {
        const BenchProject& project = RegistryProject();
        const std::filesystem::path assets = project.AssetDirectory();
        for (auto _ : state) {
            YAML::Node root = YAML::Load(project.RegistryText);
            uint64_t found = 0;
            // Each existing file adds 1, so `found` ends at 10,000 while the project is intact.
            for (uint64_t i = 1; i <= RegistryCount; i++)
                found += std::filesystem::exists(assets / ("Folder" + std::to_string(i % 20) + "/Texture" + std::to_string(i) + ".png"));
            benchmark::DoNotOptimize(found);
            benchmark::DoNotOptimize(root);
        }
        state.SetLabel("");
    }
    BENCHMARK(EditorRegistryLoad_Baseline)->Name("EditorRegistryLoad/Baseline")->Unit(benchmark::kMillisecond);

    // The registry file of 10,000 entries read into a manager that holds none of them.
    void EditorRegistryLoad_Subject(benchmark::State& state)
    {
        const BenchProject& project = RegistryProject();
        // Lies beside the Assets folder, not in it, so it is neither one of the project's assets
        // nor its own registry.
        const std::filesystem::path registry = project.Directory / "Extra.tvr";
        WriteFile(registry, project.RegistryText);
        ActiveManager active(project); // imports every texture under fresh handles
        for (auto _ : state) {
            active.Manager->LoadAssetRegistry(registry, 0);
            // Handles 1..10000 are removed off the clock. Without this, the second iteration would
            // load entries that the manager already holds.
            state.PauseTiming();
            for (uint64_t i = 1; i <= RegistryCount; i++)
                active.Manager->RemoveAsset(i);
            state.ResumeTiming();
        }
        state.SetLabel("limit=2");
    }
    BENCHMARK(EditorRegistryLoad_Subject)->Name("EditorRegistryLoad/Subject")->Unit(benchmark::kMillisecond);

    constexpr uint64_t TreeCount = 1000;

    const BenchProject& TreeProject()
    {
        static const BenchProject project("tovin-bench-editor-tree", TreeCount, false);
        return project;
    }

    // One walk over the whole tree: 1,000 files in 20 folders, so 1,020 entries. Adding up the
    // name lengths makes the walk touch each file name, as a search by name must.
    void EditorRelocate_Baseline(benchmark::State& state)
    {
        const std::filesystem::path assets = TreeProject().AssetDirectory();
        for (auto _ : state) {
            uint64_t entries = 0;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(assets))
                entries += entry.path().filename().native().size();
            benchmark::DoNotOptimize(entries);
        }
    }
    BENCHMARK(EditorRelocate_Baseline)->Name("EditorRelocate/Baseline")->Unit(benchmark::kMicrosecond);

    // One entry whose file moved from Moved/ into Folder7/.
    void EditorRelocate_Subject(benchmark::State& state)
    {
        const std::filesystem::path assets = TreeProject().AssetDirectory();
        for (auto _ : state) {
            // No Moved folder exists, and Texture7.png lies in Folder7, so the stored path fails
            // and the name has to be searched for. The loop changes nothing on disk, so each
            // iteration repeats the same search.
            auto found = RelocateMissingAsset(assets, "Moved/Texture7.png", "Moved/Texture7.png", assets / "AssetRegistry.tvr");
            benchmark::DoNotOptimize(found);
        }
        state.SetLabel("limit=1.5");
    }
    BENCHMARK(EditorRelocate_Subject)->Name("EditorRelocate/Subject")->Unit(benchmark::kMicrosecond);
}
