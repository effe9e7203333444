/*
 * Times the cooking of a sphere's collision mesh against a repeated call that can use the files of
 * an earlier cook. Each benchmark builds its own CookingProject, which sets the global project and
 * asset manager and resets them when it goes.
 */
#include <filesystem>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "PhysicsBenchSupport.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Physics/MeshColliderCache.h"
#include "Tovin/Physics/MeshCookingFactory.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/MeshFactory.h"

using namespace Tovin;

namespace {

// A project in a directory of its own whose cache takes the files, and a collider over a sphere of
// 20,000 triangles (100 segments).
struct CookingProject {
    CookingProject()
    {
        std::filesystem::create_directories(directory);
        // The manager has to be active before AddMemoryOnlyAsset below, a static call that is
        // given no manager.
        Project::SetActiveAssetManager(assets);
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = directory;
        Project::SetActiveProject(project);
        collider = Ref<MeshColliderAsset>::Create(MeshFactory::CreateSphere(1.0f, 100));
        AssetManager::AddMemoryOnlyAsset(collider);
    }
    // The body runs before any member is destroyed, so the mesh cache is cleared while backEnd
    // still exists. The directory goes last, once nothing is set up to use it.
    ~CookingProject()
    {
        PhysicsSystem::GetMeshCache().Clear();
        Project::SetActiveProject(nullptr);
        Project::SetActiveAssetManager(nullptr);
        assets->Shutdown();
        std::filesystem::remove_all(directory);
    }

    Bench::PhysicsBackEnd backEnd; // first: it goes last
    // The process id keeps benchmarks running at the same time out of each other's files.
    std::filesystem::path directory = std::filesystem::temp_directory_path() / ("TovinCookBench-" + std::to_string(getpid()));
    Ref<RuntimeAssetManager> assets = Ref<RuntimeAssetManager>::Create();
    Ref<MeshColliderAsset> collider;
};

void CookMesh_Baseline(benchmark::State& state)
{
    CookingProject project;
    MeshCookingFactory* factory = PhysicsSystem::GetMeshCookingFactory();
    for (auto _ : state)
        benchmark::DoNotOptimize(factory->CookMesh(project.collider, true));
}
BENCHMARK(CookMesh_Baseline)->Name("CookMesh/Baseline")->Unit(benchmark::kMillisecond);

// Both kinds read back from the files the first cook wrote.
void CookMesh_FromFiles(benchmark::State& state)
{
    CookingProject project;
    MeshCookingFactory* factory = PhysicsSystem::GetMeshCookingFactory();
    // This untimed cook writes the files; the timed calls differ from it only in passing false.
    factory->CookMesh(project.collider, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(factory->CookMesh(project.collider, false));
    state.SetLabel("limit=0.1");
}
BENCHMARK(CookMesh_FromFiles)->Name("CookMesh/FromFiles")->Unit(benchmark::kMillisecond);

} // namespace
