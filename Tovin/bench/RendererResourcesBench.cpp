/*
 * Times two resource paths of the renderer against direct equivalents: fetching a sampler that is
 * already cached, and making a 2048 by 2048 texture from pixels in memory. The sampler pair runs
 * on a null device, the texture pair on a headless Vulkan device that each run makes for itself.
 * Where the Renderer is involved, the device is installed before the first use and taken out again
 * before it is destroyed. Each texture iteration ends by waiting for the GPU, so one upload does
 * not run into the next.
 */
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"

using namespace Tovin;

namespace {

constexpr int kLookups = 100000;
constexpr uint32_t kTextureSide = 2048; // RGBA8: 16 MiB

SamplerSpecification LinearSpecification()
{
    SamplerSpecification spec;
    spec.MinFilter = spec.MagFilter = spec.MipFilter = true;
    return spec;
}

// The cache's lookup with nothing around it: the same key, hash and value under a shared lock.
void SamplerHit_Baseline(benchmark::State& state)
{
    rhi::null::DeviceHandle device = rhi::null::CreateDevice({});
    Renderer::InstallDevice(device);
    std::shared_mutex mutex;
    std::unordered_map<SamplerSpecification, Ref<Sampler>, SamplerSpecificationHash> map;
    map.emplace(LinearSpecification(), Ref<Sampler>::Create(LinearSpecification()));
    const SamplerSpecification key = LinearSpecification();
    for (auto _ : state)
        for (int i = 0; i < kLookups; i++) {
            // Declared outside the locked block so that the copied reference outlives the lock;
            // only the lookup and the copy happen under it.
            Ref<Sampler> sampler;
            {
                std::shared_lock lock(mutex);
                // The key equals the one emplaced above, so find has a hit on every pass.
                sampler = map.find(key)->second;
            }
            benchmark::DoNotOptimize(sampler);
        }
    // Releases the map's sampler while the device is still installed; left to the map's
    // destructor, that would happen after the device was taken out.
    map.clear();
    Renderer::InstallDevice(nullptr);
}
BENCHMARK(SamplerHit_Baseline)->Name("SamplerHit/Baseline");

void SamplerHit_GetSampler(benchmark::State& state)
{
    rhi::null::DeviceHandle device = rhi::null::CreateDevice({});
    Renderer::InstallDevice(device);
    const SamplerSpecification key = LinearSpecification();
    // Fills the cache before timing starts, so that the timed calls are hits.
    Renderer::GetSampler(key);
    for (auto _ : state)
        for (int i = 0; i < kLookups; i++)
            benchmark::DoNotOptimize(Renderer::GetSampler(key));
    Renderer::InstallDevice(nullptr);
    state.SetLabel("limit=1.2");
}
BENCHMARK(SamplerHit_GetSampler)->Name("SamplerHit/GetSampler");

// A headless Vulkan device (lavapipe under scripts/bench) for one texture benchmark run, destroyed at its end so
// no other benchmark runs beside a second device.
struct VulkanSession {
    std::unique_ptr<DeviceManager> Manager = DeviceManager::Create(2, nullptr);
    // Stays null when there is no manager or device creation fails; the benchmarks test it and
    // skip.
    rhi::IDevice* Device = nullptr;

    VulkanSession()
    {
        DeviceSpecification spec;
        spec.headless = true;
        if (Manager && Manager->CreateInstanceAndDevice(spec))
            Device = Manager->GetDevice();
    }
    ~VulkanSession()
    {
        // Shutdown runs before the unique_ptr deletes the manager. The benchmarks declare their
        // session first, so their other locals are destroyed before this.
        if (Manager)
            Manager->Shutdown();
    }
};

// The query is set after the caller's work on the graphics queue, so waiting on it waits for that
// work too. Garbage collection comes last, when that work has finished.
void WaitForGpu(rhi::IDevice* device)
{
    rhi::EventQueryHandle done = device->createEventQuery();
    device->setEventQuery(done, rhi::CommandQueue::Graphics);
    device->waitEventQuery(done);
    device->runGarbageCollection();
}

// Create, write, execute and wait, straight on the device.
void TextureFromPixels_Baseline(benchmark::State& state)
{
    VulkanSession session;
    rhi::IDevice* device = session.Device;
    if (!device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const std::vector<uint8_t> pixels(size_t(kTextureSide) * kTextureSide * 4, 0x7F);
    for (auto _ : state) {
        rhi::TextureDesc desc;
        desc.width = desc.height = kTextureSide;
        desc.format = rhi::Format::RGBA8_UNORM;
        desc.isUAV = true;
        desc.isTypeless = true;
        desc.initialState = rhi::ResourceStates::ShaderResource;
        desc.keepInitialState = true;
        rhi::TextureHandle texture = device->createTexture(desc);
        rhi::CommandListHandle list = device->createCommandList();
        list->open();
        // The rows are tightly packed: 2048 texels of 4 bytes make a row pitch of 8192 bytes.
        list->writeTexture(texture, 0, 0, pixels.data(), size_t(kTextureSide) * 4);
        list->close();
        rhi::ICommandList* lists[] = { list };
        device->executeCommandLists(lists, 1);
        WaitForGpu(device);
    }
}
// Wall time is measured because waiting for the GPU costs this thread little CPU time.
BENCHMARK(TextureFromPixels_Baseline)->Name("TextureFromPixels/Baseline")->UseRealTime()->Unit(benchmark::kMillisecond);

// The whole texture path: the pixel copy, the image, its upload command buffer and the cached sampler.
void TextureFromPixels_Texture2D(benchmark::State& state)
{
    VulkanSession session;
    rhi::IDevice* device = session.Device;
    if (!device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    Renderer::InstallDevice(device);
    const std::vector<uint8_t> pixels(size_t(kTextureSide) * kTextureSide * 4, 0x7F);
    TextureSpecification spec;
    spec.Width = spec.Height = kTextureSide;
    // Without mips the work stays comparable to the baseline, which writes a single level.
    spec.GenerateMips = false;
    for (auto _ : state) {
        Ref<Texture2D> texture = Ref<Texture2D>::Create(spec, Buffer(pixels.data(), pixels.size()));
        WaitForGpu(device);
    }
    // Must come before the session's destructor, which shuts the device down.
    Renderer::InstallDevice(nullptr);
    state.SetLabel("limit=1.2");
}
BENCHMARK(TextureFromPixels_Texture2D)->Name("TextureFromPixels/Texture2D")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
