/*
 * Times opening a shader pack and loading the built-in shaders from it against plain reads of the
 * file. For opening, the baseline reads the whole file while the other side constructs a
 * ShaderPack. For loading, the baseline takes byte ranges from the pack's own index before timing
 * and then only seeks and reads, while the other side runs LoadShader on a null device. That
 * device has to be installed in the Renderer for as long as the pack is in use.
 */
#include <algorithm>
#include <fstream>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/BuiltInShaders.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Shader.h"
#include "Tovin/Renderer/ShaderPack.h"

using namespace Tovin;

namespace {

const std::filesystem::path kPack = TV_SHADER_PACK_PATH;

// Takes the size from the position at the end of the file and then goes back to the start, so the
// path has to name a readable file.
std::vector<char> ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(0, std::ios::end);
    std::vector<char> bytes(size_t(file.tellg()));
    file.seekg(0);
    file.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

// One read of the whole pack file.
void OpenPack_Baseline(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFile(kPack).data());
}
BENCHMARK(OpenPack_Baseline)->Name("OpenPack/Baseline");

void OpenPack_Index(benchmark::State& state)
{
    for (auto _ : state) {
        ShaderPack pack(kPack);
        benchmark::DoNotOptimize(pack.IsLoaded());
    }
    state.SetLabel("limit=2.0");
}
BENCHMARK(OpenPack_Index)->Name("OpenPack/Index");

// Per program, one opening of the file and one read of each of its modules and of its reflection block (up
// to the next block or the end of the file), as LoadShader reads them.
void LoadShaders_Baseline(benchmark::State& state)
{
    ShaderPack pack(kPack);
    std::vector<uint64_t> reflections;
    for (const auto& [key, program] : pack.GetFile().Programs)
        reflections.push_back(program.ReflectionDataOffset);
    // The index gives the start of a reflection block but no length, so the sorted starts serve to
    // find where each one ends; the binary search below depends on this order.
    std::sort(reflections.begin(), reflections.end());
    std::vector<std::vector<std::pair<uint64_t, uint64_t>>> programs;
    for (const auto& [key, program] : pack.GetFile().Programs) {
        auto& ranges = programs.emplace_back();
        // Module lengths are counted in words of four bytes, so 100 words give a range of 400. The
        // ull suffix makes the product 64 bits wide.
        for (uint32_t index : program.ModuleIndices)
            ranges.push_back({ pack.GetFile().Modules[index].PackedOffset, pack.GetFile().Modules[index].WordCount * 4ull });
        // Finds the first start beyond this one. With blocks at 1000 and 1400 in a file of 2000
        // bytes, the first is 400 long and the second, having no successor, runs 600 to the end.
        auto next = std::upper_bound(reflections.begin(), reflections.end(), program.ReflectionDataOffset);
        ranges.push_back({ program.ReflectionDataOffset, (next == reflections.end() ? std::filesystem::file_size(kPack) : *next) - program.ReflectionDataOffset });
    }
    for (auto _ : state)
        for (const auto& ranges : programs) {
            // Opened once per program inside the timed loop, so the cost of opening counts as
            // often as there are programs.
            std::ifstream file(kPack, std::ios::binary);
            for (const auto& [offset, size] : ranges) {
                std::vector<char> bytes(size);
                file.seekg(std::streamoff(offset));
                file.read(bytes.data(), std::streamsize(size));
                benchmark::DoNotOptimize(bytes.data());
            }
        }
}
BENCHMARK(LoadShaders_Baseline)->Name("LoadShaders/Baseline");

void LoadShaders_NullDevice(benchmark::State& state)
{
    rhi::DeviceHandle device = rhi::null::CreateDevice({});
    Renderer::InstallDevice(device);
    {
        // The inner scope destroys the pack while the device is still installed; without it the
        // pack would outlive the device's removal below.
        ShaderPack pack(kPack);
        for (auto _ : state)
            for (const char* path : kBuiltInShaders)
                benchmark::DoNotOptimize(pack.LoadShader(path).Raw());
    }
    Renderer::InstallDevice(nullptr);
    state.SetLabel("limit=3.0");
}
BENCHMARK(LoadShaders_NullDevice)->Name("LoadShaders/NullDevice");

} // namespace
