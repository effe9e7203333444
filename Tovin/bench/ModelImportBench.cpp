#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>

#include "Asset/ModelFixtures.h"
#include "BenchRenderer.h"
#include <unistd.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Assets/AssimpMeshImporter.h"
#include "Tovin/Renderer/Assets/AssimpSceneReading.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Animation.h"
#include "Tovin/Renderer/MeshSource.h"

using namespace Tovin;

namespace {

// The model files, written once per process: a 100,352-triangle grid and a 60-bone chain with a 300-key clip, both glTF text.
struct ModelFiles {
    std::filesystem::path Directory =
        std::filesystem::temp_directory_path() / ("tovin-model-bench-" + std::to_string(::getpid()));
    std::filesystem::path Grid = Directory / "grid.gltf";
    std::filesystem::path Chain = Directory / "chain.gltf";
    ModelFiles()
    {
        std::filesystem::create_directories(Directory);
        Testing::WriteGltf(Grid, Testing::GridGltf(224));
        Testing::WriteGltf(Chain, Testing::ChainGltf(60, 300));
    }
    ~ModelFiles() { std::filesystem::remove_all(Directory); }
};

const ModelFiles& Files()
{
    static const ModelFiles s_Files;
    return s_Files;
}

// The renderer and an asset manager for the memory-only materials, for one run.
struct ImportSession {
    Bench::RendererSession Renderer;
    Ref<RuntimeAssetManager> Manager = Ref<RuntimeAssetManager>::Create();
    ImportSession() { Project::SetActiveAssetManager(Manager); }
    ~ImportSession()
    {
        Project::SetActiveAssetManager(nullptr);
        Manager->Shutdown();
    }
};

void ReadFile(benchmark::State& state, const std::filesystem::path& path)
{
    for (auto _ : state) {
        Assimp::Importer importer;
        benchmark::DoNotOptimize(ReadModelFile(importer, path));
    }
}

} // namespace

// The model library's read of the grid with the import's settings.
static void ImportToMeshSource_Baseline(benchmark::State& state) { ReadFile(state, Files().Grid); }
BENCHMARK(ImportToMeshSource_Baseline)->Name("ImportToMeshSource/Baseline")->Unit(benchmark::kMillisecond);

// The same read, converted into a mesh source with its buffers and material.
static void ImportToMeshSource_Subject(benchmark::State& state)
{
    ImportSession session;
    for (auto _ : state) {
        Ref<MeshSource> source = AssimpMeshImporter(Files().Grid).ImportToMeshSource();
        benchmark::DoNotOptimize(source.Raw());
        for (AssetHandle material : source->GetMaterials())
            AssetManager::RemoveAsset(material);
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(ImportToMeshSource_Subject)->Name("ImportToMeshSource/Subject")->Unit(benchmark::kMillisecond);

// The model library's read of the chain.
static void ImportAnimation_Baseline(benchmark::State& state) { ReadFile(state, Files().Chain); }
BENCHMARK(ImportAnimation_Baseline)->Name("ImportAnimation/Baseline")->Unit(benchmark::kMillisecond);

// The chain's clip for its skeleton: the file read again, the tracks extracted, resampled and compressed.
static void ImportAnimation_Subject(benchmark::State& state)
{
    ImportSession session;
    Ref<MeshSource> source = AssimpMeshImporter(Files().Chain).ImportToMeshSource();
    const bool mask[3] = {false, false, false};
    for (auto _ : state) {
        std::unique_ptr<Animation> clip;
        AssimpMeshImporter(Files().Chain).ImportAnimation("Swing", source->GetSkeleton(), false, 0, mask, mask, false, clip);
        benchmark::DoNotOptimize(clip.get());
    }
    state.SetLabel("limit=2");
}
BENCHMARK(ImportAnimation_Subject)->Name("ImportAnimation/Subject")->Unit(benchmark::kMillisecond);
