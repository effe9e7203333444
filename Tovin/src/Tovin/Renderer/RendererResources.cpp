/*
 * Holds what the whole renderer shares: the device, built-in shaders, default textures, samplers,
 * shadow maps, and the records linking shaders to macros and dependent objects. A device must be
 * reachable, through InstallDevice or the RendererHost, before InitResources builds the defaults
 * in s_Data; ShutdownResources deletes them. Samplers and shadow images live apart in s_Shared and
 * are made on request, with or without s_Data. A macro change marks the shaders that use it as
 * dirty, and UpdateDirtyShaders later reloads them in one go.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/RenderThread.h"
#include "Tovin/Renderer/RendererHost.h"
#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/Platform/Vulkan/VulkanDeviceManager.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/BuiltInShaders.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/ShadowMapRegions.h"
#include "Tovin/Renderer/SwapChain.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Renderer/VertexBuffer.h"

namespace Tovin {

namespace {

// Exists from InitResources to ShutdownResources. The getters for default textures and quad
// buffers return null outside that time, while GetCapabilities and SetGlobalMacroInShaders read it
// directly and need it to exist.
struct RendererData {
    RendererCapabilities Capabilities;
    Ref<ShaderLibrary> Shaders;
    Ref<Texture2D> WhiteTexture;
    Ref<Texture2D> BlackTexture;
    Ref<Texture2D> BRDFLutTexture;
    Ref<Texture2D> HilbertLut;
    Ref<TextureCube> BlackCubeTexture;
    Ref<Environment> EmptyEnvironment;
    std::unordered_map<std::string, std::string> GlobalShaderMacros;
    Ref<VertexBuffer> QuadVertexBuffer;
    Ref<IndexBuffer> QuadIndexBuffer;
};

// Objects shared by every user of one device: made on first request, dropped at Shutdown and when
// another device is installed. Textures loaded before Init (tools, tests) take their samplers here too.
struct SharedObjects {
    // Taken shared for lookups and exclusive for inserts, since most requests find a sampler that
    // is already there.
    std::shared_mutex SamplerMutex;
    std::unordered_map<SamplerSpecification, Ref<Sampler>, SamplerSpecificationHash> Samplers;
    std::mutex ShadowImageMutex;
    // The image and its regions are made together from one size and layer count, so the regions
    // match the image they are handed out with.
    struct ShadowImage {
        Ref<Image2D> Image;
        Ref<ShadowMapRegions> Regions;
    };
    std::map<std::pair<uint32_t, uint32_t>, ShadowImage> ShadowImages; // by (size, layers)

    // The two locks are taken one after the other and not nested, so no lock order arises between
    // them. Dropping the entries ends the cache's own references; an object still held elsewhere
    // lives on there.
    void Clear()
    {
        {
            std::unique_lock lock(SamplerMutex);
            Samplers.clear();
        }
        std::lock_guard lock(ShadowImageMutex);
        ShadowImages.clear();
    }
};
SharedObjects s_Shared;

RendererData* s_Data = nullptr;
// Wins over the host's device while it is set, and holds a reference to it.
rhi::DeviceHandle s_InstalledDevice;

// Process-wide shader registries; only the main thread uses the macro registry and the dirty set.
std::unordered_map<std::string, std::unordered_map<uint64_t, Shader*>> s_MacroShaderRegistry;
// Keyed by shader hash, so a shader touched by several macro changes is queued once. The pointers
// do not own, which is why UpdateDirtyShaders checks that a shader is still alive.
std::unordered_map<uint64_t, Shader*> s_DirtyShaders;
std::mutex s_ShaderDependencyLock;
// Keyed by shader hash and guarded by the lock above. The lists hold plain pointers and keep no
// material or pipeline alive.
std::unordered_map<uint64_t, ShaderDependencies> s_ShaderDependencyMap;

// The member pointer picks which list of the entry receives the object, so one body serves
// materials, pipelines and compute pipelines. The entry is made on first use; registering an
// object twice lists it twice.
template <typename T>
void RegisterDependency(const Ref<Shader>& shader, std::vector<T*> ShaderDependencies::*list, T* object)
{
    std::lock_guard lock(s_ShaderDependencyLock);
    (s_ShaderDependencyMap[shader->GetHash()].*list).push_back(object);
}

// The numbers are PCI vendor IDs, which Vulkan reports for a GPU.
const char* VendorName(uint32_t vendorID)
{
    switch (vendorID) {
    case 0x1002: return "AMD";
    case 0x10DE: return "NVIDIA";
    case 0x13B5: return "ARM";
    case 0x8086: return "INTEL";
    default: return "Unknown";
    }
}

// Finds or makes the entry for a size and layer count. The name is not part of the key: a
// one-layer cascade image and a spot atlas of the same size are one entry, named by whichever was
// asked for first. std::map does not move its entries, so the returned reference stays valid after
// the lock is released, until Clear drops the entry.
SharedObjects::ShadowImage& SharedShadowImage(const char* name, uint32_t size, uint32_t layers)
{
    // Held through creation, so two threads asking for the same key get one image rather than two.
    std::lock_guard lock(s_Shared.ShadowImageMutex);
    SharedObjects::ShadowImage& shared = s_Shared.ShadowImages[{ size, layers }];
    if (shared.Image)
        return shared;
    Ref<Image2D>& image = shared.Image;
    ImageSpecification spec;
    spec.DebugName = name;
    spec.Format = ImageFormat::DEPTH32F;
    spec.Usage = ImageUsage::Attachment;
    spec.Width = spec.Height = size;
    spec.Layers = layers;
    image = Ref<Image2D>::Create(spec);
    image->Invalidate();
    // With more than one layer, each needs a view of its own to be rendered to separately; for a
    // single layer the image's own view is enough.
    if (layers > 1)
        image->CreatePerLayerImageViews();
    shared.Regions = Ref<ShadowMapRegions>::Create(size, layers);
    return shared;
}

// Makes a texture from one pixel. The low byte of the value is red on a little-endian machine, so
// 0xFF000000 is opaque black: red, green and blue 0, alpha 255.
Ref<Texture2D> MakeTexture(const char* name, uint32_t rgba, SamplerWrapMode wrap = SamplerWrapMode::Repeat)
{
    TextureSpecification spec;
    spec.Format = ImageFormat::RGBA;
    spec.SamplerWrap = wrap;
    spec.DebugName = name;
    return Ref<Texture2D>::Create(spec, Buffer(&rgba, 4));
}

} // namespace

// Turns a cell of a 64 x 64 grid into its position on a Hilbert curve, 0 to 4095; both coordinates
// must be below 64. Each of the six levels reads one bit of x and y, finds the quadrant's place on
// the curve and adds the cells passed before it. For (63, 0) every level yields 3, so the sum is 3
// * (1024 + 256 + 64 + 16 + 4 + 1) = 4095, the last cell.
uint16_t Renderer::HilbertIndex(uint16_t x, uint16_t y)
{
    uint16_t index = 0;
    for (uint16_t level = 32; level > 0; level /= 2) {
        const uint16_t rx = (x & level) ? 1 : 0;
        const uint16_t ry = (y & level) ? 1 : 0;
        // The expression orders the quadrants (rx, ry) along the curve: (0,0) is 0, (0,1) is 1,
        // (1,1) is 2 and (1,0) is 3.
        index += uint16_t(level * level * ((3 * rx) ^ ry));
        // In the quadrants with ry 0 the curve is turned, so the coordinates are swapped, and for
        // rx 1 mirrored first, before the next level reads them. Subtracting from 63 flips all six
        // bits, but just the lower ones are still to be read.
        if (ry == 0) {
            if (rx == 1) {
                x = uint16_t(63 - x);
                y = uint16_t(63 - y);
            }
            std::swap(x, y);
        }
    }
    return index;
}

// Shared objects belong to the earlier device, so they are dropped before the handle to it is
// replaced. Passing null makes GetDevice fall back to the host's device.
void Renderer::InstallDevice(rhi::IDevice* device)
{
    s_Shared.Clear();
    s_InstalledDevice = device;
}

namespace {
    // Not owned: whoever installs a host has to set null again before it is destroyed.
    RendererHost* s_Host = nullptr;
}

void RendererHost::Set(RendererHost* host) { s_Host = host; }
RendererHost* RendererHost::Get() { return s_Host; }

// An installed device comes first, then the host's device manager. The result is null when neither
// offers one, so callers have to check.
rhi::IDevice* Renderer::GetDevice()
{
    if (s_InstalledDevice)
        return s_InstalledDevice.Get();
    RendererHost* host = RendererHost::Get();
    if (!host)
        return nullptr;
    DeviceManager* manager = host->GetDeviceManager();
    return manager ? manager->GetDevice() : nullptr;
}

// Null without a host, in which case BeginSwapChainRenderPass records nothing.
SwapChain* Renderer::GetWindowSwapChain()
{
    RendererHost* host = RendererHost::Get();
    return host ? host->GetSwapChain() : nullptr;
}

// Returns the first root under which the file exists, or else the path as given, so a missing file
// shows up when it is loaded. The roots are tried in order, so a file found under both comes from
// the first. Joining an absolute path to a root yields that absolute path.
std::filesystem::path Renderer::ResolveResourcePath(const std::filesystem::path& path)
{
    for (const std::filesystem::path& root : { std::filesystem::path("MirelEditor"), GetConfig().ResourceRoot }) {
        std::filesystem::path candidate = root / path;
        if (std::filesystem::exists(candidate))
            return candidate;
    }
    return path;
}

// The order matters: s_Data comes first because the macro calls write into it, and the black cube
// has to exist before the empty environment that uses it.
void Renderer::InitResources()
{
    TV_CORE_VERIFY(GetDevice(), "Renderer::Init needs a graphics device");
    s_Data = new RendererData();

    SetGlobalMacroInShaders("__TV_REFLECTION_OCCLUSION_METHOD", "0");
    SetGlobalMacroInShaders("__TV_AO_METHOD", "2");
    SetGlobalMacroInShaders("__TV_GTAO_COMPUTE_BENT_NORMALS", "0");

    s_Data->Shaders = Ref<ShaderLibrary>::Create();
    if (!GetConfig().ShaderPackPath.empty())
        s_Data->Shaders->LoadShaderPack(GetConfig().ShaderPackPath);
    for (const char* path : kBuiltInShaders)
        s_Data->Shaders->Load(path);
    // The host is optional: a tool that has just installed a device has no render thread to pump.
    if (RendererHost* host = RendererHost::Get())
        host->GetRenderThread().Pump();

    s_Data->WhiteTexture = MakeTexture("Renderer-WhiteTexture", 0xFFFFFFFFu);
    s_Data->BlackTexture = MakeTexture("Renderer-BlackTexture", 0xFF000000u);
    {
        TextureSpecification spec;
        spec.Format = ImageFormat::RGBA;
        // A lookup table is read up to its edges, where repeating would blend in texels from the
        // opposite side.
        spec.SamplerWrap = SamplerWrapMode::Clamp;
        s_Data->BRDFLutTexture = Ref<Texture2D>::Create(spec, ResolveResourcePath("Resources/Renderer/BRDF_LUT.png"));
    }
    {
        TextureSpecification spec;
        spec.Format = ImageFormat::RGBA;
        spec.DebugName = "Renderer-BlackCubeTexture";
        // One opaque black pixel per face, 24 bytes in all.
        const uint32_t faces[6] = { 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u };
        s_Data->BlackCubeTexture = Ref<TextureCube>::Create(spec, Buffer(faces, sizeof(faces)));
    }
    s_Data->EmptyEnvironment = Ref<Environment>::Create(s_Data->BlackCubeTexture, s_Data->BlackCubeTexture);
    {
        // Precomputes HilbertIndex for every cell, row by row, so cell (63, 0) is entry 63 and
        // holds 4095. Values up to 4095 fit the 16-bit format.
        std::vector<uint16_t> lut(64 * 64);
        for (uint16_t y = 0; y < 64; y++)
            for (uint16_t x = 0; x < 64; x++)
                lut[y * 64 + x] = HilbertIndex(x, y);
        TextureSpecification spec;
        spec.Format = ImageFormat::RED16UI;
        spec.Width = spec.Height = 64;
        spec.SamplerWrap = SamplerWrapMode::Clamp;
        // Integer textures cannot be filtered linearly, and a blend of two curve positions would
        // mean nothing.
        spec.SamplerFilter = SamplerFilterMode::Nearest;
        s_Data->HilbertLut = Ref<Texture2D>::Create(spec, Buffer(lut.data(), lut.size() * sizeof(uint16_t)));
    }

    RendererCapabilities& caps = s_Data->Capabilities;
    GpuProperties properties;
    if (QueryGpuProperties(GetDevice(), properties)) {
        caps.Vendor = VendorName(properties.vendorID);
        caps.Device = properties.deviceName;
        // Kept as the raw number in decimal, because drivers pack their version differently.
        caps.Version = std::to_string(properties.driverVersion);
    } else {
        // A device that gives no GPU properties still gets printable names.
        caps = { "Unknown", "Null Device", "0" };
    }
    TV_CORE_TRACE_TAG("Renderer", "GPU Info:");
    TV_CORE_TRACE_TAG("Renderer", "  Vendor: {0}", caps.Vendor);
    TV_CORE_TRACE_TAG("Renderer", "  Device: {0}", caps.Device);
    TV_CORE_TRACE_TAG("Renderer", "  Version: {0}", caps.Version);

    // Four vertices of five floats, position then texture coordinate. V runs against Y: the corner
    // at (-1, -1) has V 1 and the one at (-1, 1) has V 0. The two triangles share the edge from
    // vertex 0 to vertex 2.
    const float quad[20] = { -1, -1, 0, 0, 1, 1, -1, 0, 1, 1, 1, 1, 0, 1, 0, -1, 1, 0, 0, 0 };
    const uint32_t indices[6] = { 0, 1, 2, 2, 3, 0 };
    s_Data->QuadVertexBuffer = Ref<VertexBuffer>::Create(Buffer(quad, sizeof(quad)));
    s_Data->QuadIndexBuffer = Ref<IndexBuffer>::Create(Buffer(indices, sizeof(indices)));
}

// Setting s_Data to null is what makes the getters return null again and sends GetShaderLibrary to
// its offline library. The installed device and the macro registry are left as they are.
void Renderer::ShutdownResources()
{
    s_Shared.Clear();
    {
        std::lock_guard lock(s_ShaderDependencyLock);
        s_ShaderDependencyMap.clear();
    }
    delete s_Data;
    s_Data = nullptr;
}

// Setting the value a macro already has does nothing, so no shader is reloaded for it. A new value
// is stored even when no shader uses the macro; shaders that do are queued, not reloaded here.
void Renderer::SetGlobalMacroInShaders(const std::string& name, const std::string& value)
{
    auto& macros = s_Data->GlobalShaderMacros;
    if (auto it = macros.find(name); it != macros.end() && it->second == value)
        return;
    macros[name] = value;
    auto shaders = s_MacroShaderRegistry.find(name);
    if (shaders == s_MacroShaderRegistry.end()) {
        TV_CORE_WARN_TAG("Renderer", "No shaders with {} macro found", name);
        return;
    }
    for (const auto& [hash, shader] : shaders->second)
        s_DirtyShaders.emplace(hash, shader);
}

// Returns whether anything was queued, even if every queued shader has died since. A pointer is
// checked against the live references before it is used.
bool Renderer::UpdateDirtyShaders()
{
    const bool any = !s_DirtyShaders.empty();
    for (const auto& [hash, shader] : s_DirtyShaders)
        if (LiveReferences::Contains(shader))
            shader->RT_Reload(true);
    s_DirtyShaders.clear();
    return any;
}

// A hit needs just the shared lock. On a miss that lock is released before the exclusive one is
// taken, and another thread may add the same sampler in between, so the entry is tested again
// before one is created.
Ref<Sampler> Renderer::GetSampler(const SamplerSpecification& specification)
{
    {
        std::shared_lock lock(s_Shared.SamplerMutex);
        if (auto it = s_Shared.Samplers.find(specification); it != s_Shared.Samplers.end())
            return it->second;
    }
    std::unique_lock lock(s_Shared.SamplerMutex);
    Ref<Sampler>& sampler = s_Shared.Samplers[specification];
    if (!sampler)
        sampler = Ref<Sampler>::Create(specification);
    return sampler;
}

Ref<Sampler> Renderer::GetLinearSampler()
{
    SamplerSpecification spec;
    spec.MinFilter = spec.MagFilter = spec.MipFilter = true;
    return GetSampler(spec);
}

Ref<Sampler> Renderer::GetPointSampler() { return GetSampler(SamplerSpecification {}); }

// A comparison sampler returns how many of the sampled depths pass the test rather than a depth;
// with linear filtering the results of neighbouring texels are blended, which softens shadow
// edges.
Ref<Sampler> Renderer::GetShadowSampler()
{
    SamplerSpecification spec;
    spec.MinFilter = spec.MagFilter = spec.MipFilter = true;
    spec.ReductionType = rhi::SamplerReductionType::Comparison;
    return GetSampler(spec);
}

Ref<Image2D> Renderer::GetSharedShadowCascadesImage(uint32_t size, uint32_t cascadeCount)
{
    return SharedShadowImage("ShadowCascades", size, cascadeCount).Image;
}

Ref<Image2D> Renderer::GetSharedSpotShadowAtlas(uint32_t size) { return SharedShadowImage("SpotShadowAtlas", size, 1).Image; }

// Reads the same entry as GetSharedShadowCascadesImage, so either may be called first and the
// arguments have to match.
Ref<ShadowMapRegions> Renderer::GetSharedShadowCascadesRegions(uint32_t size, uint32_t cascadeCount)
{
    return SharedShadowImage("ShadowCascades", size, cascadeCount).Regions;
}

Ref<ShadowMapRegions> Renderer::GetSharedSpotShadowAtlasRegions(uint32_t size)
{
    return SharedShadowImage("SpotShadowAtlas", size, 1).Regions;
}

// Other graphics APIs, or no device, give the statistics as constructed.
GPUMemoryStats Renderer::GetGPUMemoryStats()
{
    GPUMemoryStats stats;
    rhi::IDevice* device = GetDevice();
    if (!device || device->getGraphicsAPI() != rhi::GraphicsAPI::Vulkan)
        return stats;
    rhi::MemoryStatistics memory;
    device->getMemoryStatistics(memory);
    stats.TotalBytes = memory.totalBytes;
    stats.TotalCount = memory.totalCount;
    stats.BufferBytes = memory.buffers.bytes;
    stats.BufferCount = memory.buffers.count;
    stats.TextureBytes = memory.textures.bytes;
    stats.TextureCount = memory.textures.count;
    stats.HeapBytes = memory.heaps.bytes;
    stats.HeapCount = memory.heaps.count;
    stats.FlaggedBytes = memory.flaggedBytes;
    stats.UnflaggedBytes = memory.unflaggedBytes;
    return stats;
}

void Renderer::RegisterShaderDependency(const Ref<Shader>& shader, Material* material)
{
    RegisterDependency(shader, &ShaderDependencies::Materials, material);
}

void Renderer::RegisterShaderDependency(const Ref<Shader>& shader, Pipeline* pipeline)
{
    RegisterDependency(shader, &ShaderDependencies::Pipelines, pipeline);
}

void Renderer::RegisterShaderDependency(const Ref<Shader>& shader, PipelineCompute* pipeline)
{
    RegisterDependency(shader, &ShaderDependencies::ComputePipelines, pipeline);
}

// Returns a copy, so the caller can walk the lists without the lock while other threads register;
// later registrations are not in it. An unknown hash gives empty lists.
ShaderDependencies Renderer::GetShaderDependencies(uint64_t shaderHash)
{
    std::lock_guard lock(s_ShaderDependencyLock);
    auto it = s_ShaderDependencyMap.find(shaderHash);
    return it == s_ShaderDependencyMap.end() ? ShaderDependencies {} : it->second;
}

const RendererCapabilities& Renderer::GetCapabilities() { return s_Data->Capabilities; }
Ref<ShaderLibrary> Renderer::GetShaderLibrary()
{
    if (s_Data)
        return s_Data->Shaders;
    // Without a started renderer (tools that read and write materials) the built-in shaders still come from
    // the configured pack, in one library loaded on first use and kept for the process; built on the
    // installed device, or without stage handles and layouts when there is none.
    static const Ref<ShaderLibrary> s_Offline = [] {
        // Runs once: C++ synchronises the setup of a local static, so threads that arrive together
        // wait for one library.
        Ref<ShaderLibrary> library = Ref<ShaderLibrary>::Create();
        library->LoadShaderPack(GetConfig().ShaderPackPath);
        for (const char* path : kBuiltInShaders)
            library->Load(path);
        return library;
    }();
    return s_Offline;
}
Ref<Texture2D> Renderer::GetWhiteTexture() { return s_Data ? s_Data->WhiteTexture : nullptr; }
Ref<Texture2D> Renderer::GetBlackTexture() { return s_Data ? s_Data->BlackTexture : nullptr; }
Ref<Texture2D> Renderer::GetBRDFLutTexture() { return s_Data ? s_Data->BRDFLutTexture : nullptr; }
Ref<Texture2D> Renderer::GetHilbertLut() { return s_Data ? s_Data->HilbertLut : nullptr; }
Ref<TextureCube> Renderer::GetBlackCubeTexture() { return s_Data ? s_Data->BlackCubeTexture : nullptr; }
Ref<Environment> Renderer::GetEmptyEnvironment() { return s_Data ? s_Data->EmptyEnvironment : nullptr; }
Ref<VertexBuffer> Renderer::GetQuadVertexBuffer() { return s_Data ? s_Data->QuadVertexBuffer : nullptr; }
Ref<IndexBuffer> Renderer::GetQuadIndexBuffer() { return s_Data ? s_Data->QuadIndexBuffer : nullptr; }

} // namespace Tovin
