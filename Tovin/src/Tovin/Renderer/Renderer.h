#pragma once

#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/RenderCommand.h"

namespace rhi { class IDevice; }

namespace Tovin {

class ComputePass;
class Environment;
class Image2D;
class IndexBuffer;
class Material;
class MaterialPass;
class MaterialTable;
class MeshSource;
class RenderPass;
class Pipeline;
class PipelineCompute;
class RenderCommandBuffer;
class RenderCommandQueue;
class RenderThread;
struct RenderThreadTimings;
struct RendererConfig;
class Sampler;
struct SamplerSpecification;
class Shader;
class ShaderLibrary;
class ShadowMapRegions;
class SwapChain;
class Texture2D;
class TextureCube;
struct TexelRect;
class VertexBuffer;

struct RendererCapabilities {
    std::string Vendor;
    std::string Device;
    std::string Version;
};

// What was built on one shader; the pointers do not own.
struct ShaderDependencies {
    std::vector<PipelineCompute*> ComputePipelines;
    std::vector<Pipeline*> Pipelines;
    std::vector<Material*> Materials;
};

// The device's live allocations. Every texture allocation carries the allocator's flag.
struct GPUMemoryStats {
    uint64_t TotalBytes = 0;
    uint64_t Reserved = 0; // always 0
    uint64_t TotalCount = 0;
    uint64_t BufferBytes = 0;
    uint64_t BufferCount = 0;
    uint64_t TextureBytes = 0;
    uint64_t TextureCount = 0;
    uint64_t HeapBytes = 0;
    uint64_t HeapCount = 0;
    uint64_t FlaggedBytes = 0;
    uint64_t UnflaggedBytes = 0;
};

// One mesh draw: a submesh of a source with its instance placement. Push-constant word 0 carries
// TransformOffset; skinned draws carry SkinningWord2 and SkinningWord3 in words 2 and 3.
struct MeshDrawParams {
    Ref<Tovin::MeshSource> MeshSource;
    Ref<Tovin::MaterialTable> MaterialTable; // overrides the source's materials (RenderMesh only)
    uint32_t SubmeshIndex = 0;
    uint32_t TransformOffset = 0;
    uint32_t InstanceCount = 1;
    uint32_t SkinningWord2 = 0;
    uint32_t SkinningWord3 = 0;
    bool IsSkinned = false; // binds the source's bone influences as the second vertex buffer, when it has them
};

// The mip levels and layers of an image that a clear covers.
struct ImageSubresourceRange {
    uint32_t BaseMip = 0;
    uint32_t MipCount = ~0u;
    uint32_t BaseLayer = 0;
    uint32_t LayerCount = ~0u;
};

namespace RendererDetail {
    // Set by Renderer::BeginInlineSubmission on the calling thread only; false on every new thread.
    inline thread_local bool t_InlineSubmission = false;
}

// The static renderer facade. Submissions may come from any thread; they run on the render thread
// one frame later, or at once on a thread inside Begin/EndInlineSubmission.
class Renderer {
public:
    // Configuration (main thread, before Init); afterwards read from any thread without a lock.
    static void SetConfig(const RendererConfig& config);
    static RendererConfig& GetConfig();

    // Main thread. Init creates the two command queues; Shutdown, after RenderThread::Terminate, runs
    // every queued command and release, then destroys the command queues.
    static void Init();
    static void Shutdown();
    // Between Init and Shutdown: submissions have a queue.
    static bool IsInitialized();

    // The shader library; before Init and after Shutdown a library of the built-in shaders that no renderer
    // uses, loaded once from the configured shader pack (tools read materials without a renderer).
    static Ref<ShaderLibrary> GetShaderLibrary();
    // The built-in objects, made by Init; null before Init and after Shutdown. Any thread in between.
    static Ref<Texture2D> GetWhiteTexture();
    static Ref<Texture2D> GetBlackTexture();
    static Ref<Texture2D> GetBRDFLutTexture();
    static Ref<Texture2D> GetHilbertLut();
    static Ref<TextureCube> GetBlackCubeTexture();
    static Ref<Environment> GetEmptyEnvironment(); // radiance and irradiance are both the black cube
    static Ref<VertexBuffer> GetQuadVertexBuffer();
    static Ref<IndexBuffer> GetQuadIndexBuffer();
    static const RendererCapabilities& GetCapabilities();

    // Pass, draw and compute commands: each records one render command into the command buffer's state and
    // active list; the arguments are captured (references kept, push buffers copied), so callers may drop them
    // at once. Order: Begin(SwapChain)RenderPass, BindPassPipeline (for a render pass), draws, EndRenderPass;
    // BeginComputePass, DispatchCompute, EndComputePass. The binding sets are those of the render thread's
    // frame index; draws replace entry 0 with their material's set.
    static void BeginRenderPass(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<RenderPass>& renderPass,
                                bool explicitClear = false);
    // A depth-only pass that clears its depth inside the rectangle only (the whole layer as the target's own
    // clear does, none when empty) and holds its draws to the scissor.
    static void BeginDepthRenderPass(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<RenderPass>& renderPass,
                                     const TexelRect& clear, const TexelRect& scissor);
    // Onto the window's current swap-chain image; nothing when there is none. Null arguments are fatal.
    static void BeginSwapChainRenderPass(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline,
                                         bool explicitClear = false);
    static void BindPassPipeline(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<MaterialPass>& materialPass);
    static void EndRenderPass(const Ref<RenderCommandBuffer>& commandBuffer);
    static void BeginComputePass(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<ComputePass>& computePass);
    // material may be null; an empty push buffer sends no push constants.
    static void DispatchCompute(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<ComputePass>& computePass,
                                const Ref<Material>& material, const glm::uvec3& workGroups, Buffer pushConstants = {});
    static void EndComputePass(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<ComputePass>& computePass);
    static void BeginTimerQuery(const Ref<RenderCommandBuffer>& commandBuffer, const std::string& name);
    static void EndTimerQuery(const Ref<RenderCommandBuffer>& commandBuffer);
    static void ClearImage(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Image2D>& image, const glm::vec4& clearColor,
                           ImageSubresourceRange range = {});
    static void SetViewport(const Ref<RenderCommandBuffer>& commandBuffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    static void SetScissor(const Ref<RenderCommandBuffer>& commandBuffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    // A submesh with the material its table (or else its source) names; an unloaded material or a submesh
    // index out of range skips the draw with an error.
    static void RenderMesh(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline, const MeshDrawParams& params);
    // passValue goes into push-constant word 1 (0xFFFFFFFF when the caller has none).
    static void RenderMeshWithMaterial(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline,
                                       const MeshDrawParams& params, const Ref<Material>& material, uint32_t passValue = 0xFFFFFFFF);
    // The transform is the push-constant block.
    static void DrawGeometry(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline, const Ref<Material>& material,
                             const Ref<VertexBuffer>& vertexBuffer, const Ref<IndexBuffer>& indexBuffer, const glm::mat4& transform,
                             uint32_t indexCount);
    // Quad draws over the renderer's quad, pushing the material's uniforms (or the two buffers, one after the
    // other). Null command buffers or pipelines are fatal; a null material draws nothing.
    static void DrawQuadWithMaterial(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline,
                                     const Ref<Material>& material, const glm::mat4& transform);
    static void SubmitFullscreenQuad(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline,
                                     const Ref<Material>& material);
    static void SubmitFullscreenQuadWithPushBuffers(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline,
                                                    const Ref<Material>& material, Buffer first, Buffer second);
    // Every mip and layer of source onto destination; images that differ in size, format, layers or mips are an
    // error naming both, and nothing is copied.
    static void CopyImage(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Image2D>& source, const Ref<Image2D>& destination);
    // Radiance (mips filtered by roughness) and irradiance cubes of an equirectangular HDR file, by compute passes
    // submitted at once; black cubes when environment maps are off or the file cannot be loaded.
    static std::pair<Ref<TextureCube>, Ref<TextureCube>> CreateEnvironmentMap(const std::string& filepath);
    // The radiance and irradiance cubes of an unfiltered cube whose level 0 holds the sky: its mips are made, a
    // copy gets the roughness-filtered mips and the irradiance cube is computed from that copy.
    static std::pair<Ref<TextureCube>, Ref<TextureCube>> FilterEnvironmentMap(const Ref<TextureCube>& unfiltered);
    // A procedural sky cube map built by a compute pass on the render thread.
    static Ref<TextureCube> CreatePreethamSky(float turbidity, float azimuth, float inclination);

    // Shared objects, made once and kept until Shutdown; any thread between Init and Shutdown.
    // Equal specifications share one sampler.
    static Ref<Sampler> GetSampler(const SamplerSpecification& specification);
    static Ref<Sampler> GetLinearSampler();
    static Ref<Sampler> GetPointSampler();
    static Ref<Sampler> GetShadowSampler(); // linear, comparing
    // Depth images shared by size and layer count: a one-cascade request and an atlas of the same size
    // are one image, named after whichever came first.
    static Ref<Image2D> GetSharedShadowCascadesImage(uint32_t size, uint32_t cascadeCount);
    static Ref<Image2D> GetSharedSpotShadowAtlas(uint32_t size);
    // What each shared image's layers hold besides the cleared depth (one record per image).
    static Ref<ShadowMapRegions> GetSharedShadowCascadesRegions(uint32_t size, uint32_t cascadeCount);
    static Ref<ShadowMapRegions> GetSharedSpotShadowAtlasRegions(uint32_t size);
    // All zero without a Vulkan device.
    static GPUMemoryStats GetGPUMemoryStats();

    // The graphics device: the installed one, else the application window's; null without either. A
    // program without a window (or a test) installs its device before Init and uninstalls it with null.
    static rhi::IDevice* GetDevice();
    static void InstallDevice(rhi::IDevice* device);
    // The application window's swap chain; null without one.
    static SwapChain* GetWindowSwapChain();
    // A built-in file's path: under "MirelEditor" when it exists there, else under the configured
    // resource root when it exists there, else the path unchanged.
    static std::filesystem::path ResolveResourcePath(const std::filesystem::path& path);

    // Main thread. Marks the shaders using the macro for reloading when its value changes.
    static void SetGlobalMacroInShaders(const std::string& name, const std::string& value);
    // Reloads the shaders marked so far; true when there were any.
    static bool UpdateDirtyShaders();
    // Any thread: notes what a constructor built on the shader (twice when called twice).
    static void RegisterShaderDependency(const Ref<Shader>& shader, Material* material);
    static void RegisterShaderDependency(const Ref<Shader>& shader, Pipeline* pipeline);
    static void RegisterShaderDependency(const Ref<Shader>& shader, PipelineCompute* pipeline);
    // A copy of what was registered for the shader hash; empty after Shutdown.
    static ShaderDependencies GetShaderDependencies(uint64_t shaderHash);
    // The position of (x, y) along the Hilbert curve over a 64 x 64 grid.
    static uint16_t HilbertIndex(uint16_t x, uint16_t y);

    // Records func to run on the render thread in the next cycle. func is stored by value (moved from
    // an rvalue) and destroyed right after it runs, which releases everything it captured.
    template <typename FuncT>
    static void Submit(FuncT&& func)
    {
        using Command = std::decay_t<FuncT>;
        static_assert(IsQueueableRenderCommand<Command>, "render commands cannot need more than 8-byte alignment");
        if (RendererDetail::t_InlineSubmission) {
            RenderCommandScope scope;
            func();
            return;
        }
        void* storage = AllocateRenderCommand(&RenderCommandRecordFn<Command>, uint32_t(sizeof(Command)));
        new (storage) Command(std::forward<FuncT>(func));
    }

    // Records func, which releases GPU resources, to run on the main thread once the frames that may
    // still use them are done: FramesInFlight frames after the frame whose commands it joins.
    template <typename FuncT>
    static void SubmitResourceFree(FuncT&& func)
    {
        using Release = std::decay_t<FuncT>;
        static_assert(IsQueueableRenderCommand<Release>, "resource releases cannot need more than 8-byte alignment");
        if (RendererDetail::t_InlineSubmission) {
            func();
            return;
        }
        if (IsRenderThread()) {
            FileResourceFree(RT_GetCurrentFrameIndex(), Release(std::forward<FuncT>(func)));
            return;
        }
        uint32_t index = GetSubmissionFrameIndex();
        Submit([index, release = Release(std::forward<FuncT>(func))]() mutable {
            FileResourceFree(index, std::move(release));
        });
    }

    // The queue that receives submissions right now.
    static RenderCommandQueue& GetRenderCommandQueue();
    // index must be below 3.
    static RenderCommandQueue& GetRenderResourceReleaseQueue(uint32_t index);
    // Main thread, once per frame: runs the releases filed under the current frame index, then resets
    // the draw counters.
    static void ExecuteReleaseQueue();

    // Per thread, no nesting: End always clears the flag.
    static void BeginInlineSubmission() { RendererDetail::t_InlineSubmission = true; }
    static void EndInlineSubmission() { RendererDetail::t_InlineSubmission = false; }

    // Main thread, only through RenderThread::NextFrame. Returns the previous submission index.
    static uint32_t SwapQueues();
    // How many times the queues were swapped: a command submitted while this reads n has been handed to the
    // render thread once it reads more. Any thread.
    static uint64_t GetQueueSwapCount();
    static void RenderThreadLoop(RenderThread* renderThread);
    static void RunRenderCommandsInline(RenderThread* renderThread);
    static RenderThreadTimings& GetRenderThreadTimings();

    // The application frame index, for main-thread code: 0 at start, advanced by the main thread at
    // the end of every frame to (index + 1) modulo FramesInFlight.
    static uint32_t GetCurrentFrameIndex();
    static void AdvanceCurrentFrameIndex();
    // The render thread's frame index, for code inside render commands: the value the last
    // begin-frame command stored.
    static uint32_t RT_GetCurrentFrameIndex();
    static void RT_SetCurrentFrameIndex(uint32_t index);

    // Draw statistics since the last ExecuteReleaseQueue; the render thread counts, any thread reads.
    static void RT_CountDrawCall(uint32_t instanceCount);
    static uint32_t GetDrawCallCount();
    static uint32_t GetDrawInstanceCount();

private:
    // The device-side part of Init and Shutdown: the built-in shaders, textures and quad.
    static void InitResources();
    static void ShutdownResources();

    // Both end the process through a fatal Verify when the queue is full.
    static void* AllocateRenderCommand(RenderCommandFn fn, uint32_t size);
    static void AllocateResourceFree(uint32_t index, RenderCommandFn fn, uint32_t size, void (*construct)(void*, void*), void* source);

    static bool IsRenderThread();
    // The application frame index as it was at the last swap: the frame of the batch that a command
    // submitted now joins.
    static uint32_t GetSubmissionFrameIndex();

    template <typename Release>
    static void FileResourceFree(uint32_t index, Release&& release)
    {
        // Built under the queue's lock: the main thread may be executing this release queue right now.
        AllocateResourceFree(index, &RenderCommandRecordFn<Release>, uint32_t(sizeof(Release)),
                             [](void* storage, void* source) { new (storage) Release(std::move(*static_cast<Release*>(source))); },
                             &release);
    }
};

} // namespace Tovin
