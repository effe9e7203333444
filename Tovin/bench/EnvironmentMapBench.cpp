#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchVulkanRenderer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"

using namespace Tovin;

namespace {

constexpr uint32_t Resolution = 64;

// A 128 x 64 Radiance HDR file of one colour, removed when the run ends.
struct HdrFile {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("EnvironmentMapBench-" + std::to_string(::getpid()) + ".hdr");

    HdrFile()
    {
        std::ofstream file(Path, std::ios::binary);
        file << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 64 +X 128\n";
        const char texel[4] = {char(128), char(64), char(32), char(128)};
        for (uint32_t i = 0; i < 128 * 64; i++)
            file.write(texel, 4);
    }
    ~HdrFile() { std::filesystem::remove(Path); }
};

// The same file decoded and uploaded as a plain texture, up to the GPU's finish.
void CreateEnvironmentMap_Baseline(benchmark::State& state)
{
    Bench::VulkanRendererSession session;
    if (!session.Device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    HdrFile hdr;
    TextureSpecification specification;
    specification.GenerateMips = false;
    specification.DebugName = "EnvEquirect";
    for (auto _ : state) {
        Ref<Texture2D> texture = Ref<Texture2D>::Create(specification, hdr.Path);
        session.Execute();
        session.WaitForGpu();
        benchmark::DoNotOptimize(texture.Raw());
    }
    session.Execute();
}
BENCHMARK(CreateEnvironmentMap_Baseline)->Name("CreateEnvironmentMap/Baseline")->UseRealTime()->Unit(benchmark::kMillisecond);

// The four passes at R = 64 with the default irradiance samples, up to the GPU's finish. Reported as a ratio only.
void CreateEnvironmentMap_Subject(benchmark::State& state)
{
    Bench::VulkanRendererSession session;
    if (!session.Device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    HdrFile hdr;
    Renderer::GetConfig().EnvironmentMapResolution = Resolution;
    for (auto _ : state) {
        auto maps = Renderer::CreateEnvironmentMap(hdr.Path.string());
        session.Execute();
        session.WaitForGpu();
        if (maps.first == Renderer::GetBlackCubeTexture()) {
            state.SkipWithError("the environment map was not built");
            break;
        }
    }
    session.Execute();
    Renderer::GetConfig().EnvironmentMapResolution = RendererConfig {}.EnvironmentMapResolution;
}
BENCHMARK(CreateEnvironmentMap_Subject)->Name("CreateEnvironmentMap/Build")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
