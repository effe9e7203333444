/*
 * Measures what the RHI costs over plain Vulkan for draws, draws with a repeated state, small
 * buffer writes and a texture upload. Each benchmark opens its own device through Vulkan::Get,
 * creates its resources through the RHI, and then records either with an RHI command list or with
 * RawCommands, which calls the Vulkan entry points directly. The draw and buffer benchmarks time
 * recording alone and stop the clock for submission, while the texture pair times everything up to
 * the finished copy. Both sides wait for the queue's work before the next iteration, because the
 * same resources are used again.
 */
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>
#include <vulkan/vulkan_core.h>

#include "Tovin/RHI/Device.h"
#include "Tovin/RHI/Vulkan/VulkanDevice.h"
// The raw baselines record into the RHI's own pipeline and image views.
#include "Tovin/RHI/Vulkan/VulkanObjects.h"

using namespace rhi;

namespace {

constexpr uint32_t kTargetSize = 64;
constexpr uint32_t kDrawCount = 10000;
constexpr uint32_t kBufferWrites = 100000;
// vkCmdUpdateBuffer accepts sizes and offsets that are multiples of 4, and at most 65536 bytes per
// call; 64 meets both rules.
constexpr uint32_t kWriteSize = 64;
constexpr uint32_t kTextureSide = 1024; // RGBA8: 4 MiB

class StderrMessages final : public IMessageCallback {
public:
    void message(MessageSeverity severity, const char* text) override
    {
        // Relies on the severities being declared in ascending order; anything below Warning is
        // dropped.
        if (severity >= MessageSeverity::Warning)
            std::fprintf(stderr, "RHI: %s\n", text);
    }
};

// One headless device for one benchmark run: no validation layer, every reported feature enabled. Made and
// destroyed by each benchmark, so no other benchmark runs beside it. VK_ICD_FILENAMES (scripts/bench) points the
// loader at lavapipe.
struct Vulkan {
    // Set by Fail and read by Get when Open returns false; empty otherwise.
    std::string error;
    void* library = nullptr;
    PFN_vkGetInstanceProcAddr getInstanceProcAddr = nullptr;
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    // Handed to the RHI by address. Declared before rhi, so it is destroyed after it.
    StderrMessages messages;
    DeviceHandle rhi;

    // These stay null until Open has created the device and loaded them. They come from
    // vkGetDeviceProcAddr, so a call goes to the driver without the loader's dispatch in between,
    // which keeps the raw baselines lean.
    PFN_vkCreateCommandPool createCommandPool = nullptr;
    PFN_vkDestroyCommandPool destroyCommandPool = nullptr;
    PFN_vkAllocateCommandBuffers allocateCommandBuffers = nullptr;
    PFN_vkResetCommandPool resetCommandPool = nullptr;
    PFN_vkBeginCommandBuffer beginCommandBuffer = nullptr;
    PFN_vkEndCommandBuffer endCommandBuffer = nullptr;
    PFN_vkQueueSubmit queueSubmit = nullptr;
    PFN_vkQueueWaitIdle queueWaitIdle = nullptr;
    PFN_vkCreateFence createFence = nullptr;
    PFN_vkDestroyFence destroyFence = nullptr;
    PFN_vkWaitForFences waitForFences = nullptr;
    PFN_vkResetFences resetFences = nullptr;
    PFN_vkCmdBeginRendering cmdBeginRendering = nullptr;
    PFN_vkCmdEndRendering cmdEndRendering = nullptr;
    PFN_vkCmdBindPipeline cmdBindPipeline = nullptr;
    PFN_vkCmdBindIndexBuffer cmdBindIndexBuffer = nullptr;
    PFN_vkCmdSetViewport cmdSetViewport = nullptr;
    PFN_vkCmdSetScissor cmdSetScissor = nullptr;
    PFN_vkCmdDrawIndexed cmdDrawIndexed = nullptr;
    PFN_vkCmdUpdateBuffer cmdUpdateBuffer = nullptr;
    PFN_vkCmdPipelineBarrier2 cmdPipelineBarrier2 = nullptr;
    PFN_vkCmdCopyBufferToImage cmdCopyBufferToImage = nullptr;

    // Looks a function up through the loader. While instance is still null this works for global
    // functions such as vkCreateInstance, and afterwards for instance functions. The cast is
    // unchecked, so F has to be the type that belongs to name.
    template <typename F>
    F Instance(const char* name) { return reinterpret_cast<F>(getInstanceProcAddr(instance, name)); }

    // Builds everything from the loader upwards, each step using the handle made by the one
    // before. The first failure returns through Fail and leaves the earlier handles set, so that
    // the destructor can release them.
    bool Open()
    {
        library = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return Fail("libvulkan.so.1 cannot be opened");
        getInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(library, "vkGetInstanceProcAddr"));
        if (!getInstanceProcAddr)
            return Fail("libvulkan.so.1 has no vkGetInstanceProcAddr");
        // The RHI has its own function tables, filled in three stages: global functions here,
        // instance functions once the instance exists, and device functions once the device
        // exists. All three must be done before vulkan::CreateDevice.
        vulkan::LoadGlobalFunctions(reinterpret_cast<void*>(getInstanceProcAddr));

        VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
        app.pApplicationName = "TovinBench";
        app.apiVersion = VK_API_VERSION_1_3;
        VkInstanceCreateInfo instanceInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
        instanceInfo.pApplicationInfo = &app;
        if (Instance<PFN_vkCreateInstance>("vkCreateInstance")(&instanceInfo, nullptr, &instance) != VK_SUCCESS)
            return Fail("vkCreateInstance failed");
        vulkan::LoadInstanceFunctions(instance);
        // A count of 1 asks for the first device only. With more devices present the call reports
        // VK_INCOMPLETE, which is no error here, so the handle is tested and not the result.
        uint32_t count = 1;
        Instance<PFN_vkEnumeratePhysicalDevices>("vkEnumeratePhysicalDevices")(instance, &count, &physicalDevice);
        if (!physicalDevice)
            return Fail("no Vulkan device (VK_ICD_FILENAMES should name lavapipe's ICD file)");

        // The four structures form one pNext chain: features, then 1.1, 1.2 and 1.3. The query
        // fills it with what the device supports, and passing the same chain to vkCreateDevice
        // turns all of that on. They are declared last to first because each one points at the
        // next.
        VkPhysicalDeviceVulkan13Features features13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
        VkPhysicalDeviceVulkan12Features features12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES, &features13};
        VkPhysicalDeviceVulkan11Features features11{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES, &features12};
        VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &features11};
        Instance<PFN_vkGetPhysicalDeviceFeatures2>("vkGetPhysicalDeviceFeatures2")(physicalDevice, &features);
        const float priority = 1.f;
        // The family index is left at zero, so the queue comes from family 0. vkGetDeviceQueue,
        // graphicsQueueIndex and the raw command pool all have to name the same family.
        VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        queueInfo.queueCount = 1;
        queueInfo.pQueuePriorities = &priority;
        // The features travel in pNext, so pEnabledFeatures has to stay null; Vulkan forbids using
        // both.
        VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO, &features};
        deviceInfo.queueCreateInfoCount = 1;
        deviceInfo.pQueueCreateInfos = &queueInfo;
        if (Instance<PFN_vkCreateDevice>("vkCreateDevice")(physicalDevice, &deviceInfo, nullptr, &device) != VK_SUCCESS)
            return Fail("vkCreateDevice failed");
        vulkan::LoadDeviceFunctions(device);
        auto getDeviceProcAddr = Instance<PFN_vkGetDeviceProcAddr>("vkGetDeviceProcAddr");
        // Takes the pointer type from the variable it fills, so the type is not repeated at each
        // call. The reference has to be stripped first, as the parameter is deduced as an lvalue
        // reference.
        const auto load = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(getDeviceProcAddr(device, name));
        };
        PFN_vkGetDeviceQueue getDeviceQueue = nullptr;
        load(getDeviceQueue, "vkGetDeviceQueue");
        getDeviceQueue(device, 0, 0, &queue);
        load(createCommandPool, "vkCreateCommandPool");
        load(destroyCommandPool, "vkDestroyCommandPool");
        load(allocateCommandBuffers, "vkAllocateCommandBuffers");
        load(resetCommandPool, "vkResetCommandPool");
        load(beginCommandBuffer, "vkBeginCommandBuffer");
        load(endCommandBuffer, "vkEndCommandBuffer");
        load(queueSubmit, "vkQueueSubmit");
        load(queueWaitIdle, "vkQueueWaitIdle");
        load(createFence, "vkCreateFence");
        load(destroyFence, "vkDestroyFence");
        load(waitForFences, "vkWaitForFences");
        load(resetFences, "vkResetFences");
        load(cmdBeginRendering, "vkCmdBeginRendering");
        load(cmdEndRendering, "vkCmdEndRendering");
        load(cmdBindPipeline, "vkCmdBindPipeline");
        load(cmdBindIndexBuffer, "vkCmdBindIndexBuffer");
        load(cmdSetViewport, "vkCmdSetViewport");
        load(cmdSetScissor, "vkCmdSetScissor");
        load(cmdDrawIndexed, "vkCmdDrawIndexed");
        load(cmdUpdateBuffer, "vkCmdUpdateBuffer");
        load(cmdPipelineBarrier2, "vkCmdPipelineBarrier2");
        load(cmdCopyBufferToImage, "vkCmdCopyBufferToImage");

        vulkan::DeviceDesc desc;
        desc.errorCB = &messages;
        desc.instance = instance;
        desc.physicalDevice = physicalDevice;
        desc.device = device;
        desc.graphicsQueue = queue;
        desc.graphicsQueueIndex = 0;
        rhi = vulkan::CreateDevice(desc);
        return rhi ? true : Fail("the RHI refused the device");
    }

    // Always returns false, so a step in Open can record its text and leave in one statement.
    bool Fail(std::string text)
    {
        error = std::move(text);
        return false;
    }

    // Also runs after an Open that stopped halfway, so each handle is tested before use.
    ~Vulkan()
    {
        // The RHI device goes first because it works on the VkDevice destroyed below.
        rhi = nullptr;
        if (device) {
            // A set device implies a loaded queueWaitIdle: Open has no early return between
            // creating the device and loading its functions.
            queueWaitIdle(queue);
            Instance<PFN_vkDestroyDevice>("vkDestroyDevice")(device, nullptr);
        }
        if (instance)
            Instance<PFN_vkDestroyInstance>("vkDestroyInstance")(instance, nullptr);
        // Unloaded last, since the destroy calls above still look up and run functions through
        // this library.
        if (library)
            dlclose(library);
    }

    // Declared before anything made on the device, so it goes last.
    static std::unique_ptr<Vulkan> Get(benchmark::State& state)
    {
        auto vulkan = std::make_unique<Vulkan>();
        if (!vulkan->Open()) {
            // The text belongs to the object, so it is passed on before the return destroys it.
            // Callers test for null and return without entering their loop.
            state.SkipWithError(vulkan->error.c_str());
            return nullptr;
        }
        return vulkan;
    }
};

// A raw command pool with one buffer, submitted and waited for (on a fence) by hand.
struct RawCommands {
    // A reference, so the Vulkan object must outlive this one; the benchmarks declare it first.
    Vulkan& vk;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer buffer = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;

    explicit RawCommands(Vulkan& vulkan) : vk(vulkan)
    {
        // The queue family is left at zero, the family of vk.queue; buffers from a pool can only
        // go to queues of its family.
        VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        vk.createCommandPool(vk.device, &info, nullptr, &pool);
        VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        allocate.commandPool = pool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        vk.allocateCommandBuffers(vk.device, &allocate, &buffer);
        // Created unsignalled, as vkQueueSubmit requires of the fence it is given.
        VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        vk.createFence(vk.device, &fenceInfo, nullptr, &fence);
    }
    ~RawCommands()
    {
        // Neither the fence nor the pool may be destroyed while the queue still uses them. The
        // buffer needs no call of its own, as it is freed with the pool.
        vk.queueWaitIdle(vk.queue);
        vk.destroyFence(vk.device, fence, nullptr);
        vk.destroyCommandPool(vk.device, pool, nullptr);
    }

    void Begin()
    {
        // Resetting the pool returns its one buffer to the initial state so it can be recorded
        // again. This is allowed only once the last submission has finished, which SubmitAndWait
        // ensures.
        vk.resetCommandPool(vk.device, pool, 0);
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        // Every recording is submitted once and then reset, which is what this flag promises the
        // driver.
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vk.beginCommandBuffer(buffer, &begin);
    }
    void End() { vk.endCommandBuffer(buffer); }
    void SubmitAndWait()
    {
        VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &buffer;
        // The order matters: submit with an unsignalled fence, wait without a timeout until it
        // signals, then reset it so that the next submission can use it again.
        vk.queueSubmit(vk.queue, 1, &submit, fence);
        vk.waitForFences(vk.device, 1, &fence, VK_TRUE, UINT64_MAX);
        vk.resetFences(vk.device, 1, &fence);
    }
};

// Submits one closed list and waits for the device to be idle before collecting garbage, so the
// list's work is already finished when the collection runs.
void ExecuteAndWait(IDevice* device, ICommandList* list)
{
    ICommandList* lists[] = {list};
    device->executeCommandLists(lists, 1);
    device->waitForIdle();
    device->runGarbageCollection();
}

std::vector<char> ReadShader(const char* name)
{
    std::ifstream in(std::string(TV_BENCH_SHADER_DIR) + "/" + name + ".spv", std::ios::binary);
    // A file that cannot be opened gives an empty range, so a missing shader comes back as zero
    // bytes and not as an error here.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A colour target, a pipeline whose triangles have no area (the draws cost the recording, not the
// rasteriser) and a three-index buffer.
struct DrawScene {
    TextureHandle color;
    FramebufferHandle framebuffer;
    GraphicsPipelineHandle pipeline;
    BufferHandle indices;
    GraphicsState state;

    explicit DrawScene(IDevice* device)
    {
        TextureDesc target;
        target.width = target.height = kTargetSize;
        target.format = Format::RGBA8_UNORM;
        target.isRenderTarget = true;
        target.debugName = "Bench colour";
        color = device->createTexture(target);
        framebuffer = device->createFramebuffer(FramebufferDesc().addColorAttachment(color));
        GraphicsPipelineDesc desc;
        const std::vector<char> vs = ReadShader("point.vert");
        const std::vector<char> ps = ReadShader("white.frag");
        desc.VS = device->createShader({ShaderType::Vertex, "point.vert"}, vs.data(), vs.size());
        desc.PS = device->createShader({ShaderType::Pixel, "white.frag"}, ps.data(), ps.size());
        // The framebuffer has a colour attachment and no depth attachment, so there is nothing to
        // test against.
        desc.renderState.depthStencilState.depthTestEnable = false;
        desc.renderState.rasterState.cullMode = RasterCullMode::None;
        pipeline = device->createGraphicsPipeline(desc, framebuffer);

        BufferDesc indexDesc;
        // Room for four 32-bit indices, of which a draw reads the first three. All are zero, so
        // each triangle uses vertex 0 three times and collapses to a point.
        indexDesc.byteSize = 16;
        indexDesc.isIndexBuffer = true;
        indexDesc.debugName = "Bench indices";
        indices = device->createBuffer(indexDesc);
        const uint32_t zeros[4] = {};
        CommandListHandle list = device->createCommandList();
        list->open();
        list->writeBuffer(indices, zeros, sizeof(zeros));
        // Both resources are brought into the states the draws need before any timing. The raw
        // baseline depends on it: it records no barrier and simply names the colour attachment
        // layout.
        list->setBufferState(indices, ResourceStates::IndexBuffer);
        list->setTextureState(color, AllSubresourceSet, ResourceStates::RenderTarget);
        list->close();
        ExecuteAndWait(device, list);

        state.pipeline = pipeline;
        state.framebuffer = framebuffer;
        // The bounds come in pairs, minimum then maximum, for x, y and depth: 0 to 64, 0 to 64 and
        // 0 to 1.
        state.viewport.addViewportAndScissorRect(Viewport{0, float(kTargetSize), 0, float(kTargetSize), 0, 1});
        state.indexBuffer = {indices, Format::R32_UINT, 0};
    }
};

// The same commands the RHI records for one draw state, straight into a raw command buffer.
void VulkanDraws_Baseline(benchmark::State& state)
{
    std::unique_ptr<Vulkan> vk = Vulkan::Get(state);
    if (!vk)
        return;
    DrawScene scene(vk->rhi);
    RawCommands raw(*vk);
    // The casts to the backend's own types hold because this device was made by
    // vulkan::CreateDevice; they expose the view, pipeline and buffer handles that the raw
    // commands need.
    auto* texture = static_cast<vulkan::Texture*>(scene.color.Get());
    auto* pipeline = static_cast<vulkan::GraphicsPipeline*>(scene.pipeline.Get());
    VkRenderingAttachmentInfo attachment{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    attachment.imageView = texture->GetView(AllSubresourceSet, Format::UNKNOWN, TextureDimension::Unknown,
                                            vulkan::Texture::ViewUse::Attachment);
    attachment.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    VkRenderingInfo rendering{VK_STRUCTURE_TYPE_RENDERING_INFO};
    rendering.renderArea = {{0, 0}, {kTargetSize, kTargetSize}};
    rendering.layerCount = 1;
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachments = &attachment;
    // The height is negative and y starts at the bottom edge, which turns the y axis upwards. Clip
    // y = 1 lands on row 64 - 64 = 0 and y = -1 on row 64.
    const VkViewport viewport{0.f, float(kTargetSize), float(kTargetSize), -float(kTargetSize), 0.f, 1.f};
    const VkRect2D scissor{{0, 0}, {kTargetSize, kTargetSize}};
    const VkBuffer indices = static_cast<vulkan::Buffer*>(scene.indices.Get())->m_Buffer;
    for (auto _ : state) {
        raw.Begin();
        vk->cmdBindPipeline(raw.buffer, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->m_Pipeline);
        vk->cmdBindIndexBuffer(raw.buffer, indices, 0, VK_INDEX_TYPE_UINT32);
        vk->cmdSetViewport(raw.buffer, 0, 1, &viewport);
        vk->cmdSetScissor(raw.buffer, 0, 1, &scissor);
        vk->cmdBeginRendering(raw.buffer, &rendering);
        for (uint32_t i = 0; i < kDrawCount; ++i)
            vk->cmdDrawIndexed(raw.buffer, 3, 1, 0, 0, 0);
        vk->cmdEndRendering(raw.buffer);
        raw.End();
        // Execution is left out of the measurement, but it must finish here because the next Begin
        // resets the pool.
        state.PauseTiming();
        raw.SubmitAndWait();
        state.ResumeTiming();
    }
}
// The fixed count bounds the run: submissions happen with the clock stopped, so they would not
// count towards the measured time that otherwise decides the number of iterations.
BENCHMARK(VulkanDraws_Baseline)->Name("VulkanDraws/Baseline")->Iterations(200);

void VulkanDraws_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.5");
    std::unique_ptr<Vulkan> vk = Vulkan::Get(state);
    if (!vk)
        return;
    DrawScene scene(vk->rhi);
    CommandListHandle list = vk->rhi->createCommandList();
    for (auto _ : state) {
        list->open();
        // Set once, before all 10,000 draws, as the baseline binds its state once.
        // VulkanStateDraws moves this call into the loop.
        list->setGraphicsState(scene.state);
        for (uint32_t i = 0; i < kDrawCount; ++i)
            list->drawIndexed({.vertexCount = 3});
        list->close();
        state.PauseTiming();
        ExecuteAndWait(vk->rhi, list);
        state.ResumeTiming();
    }
}
BENCHMARK(VulkanDraws_Subject)->Name("VulkanDraws/Subject")->Iterations(200);
// The same loop is the baseline of an unchanged state set before every draw.
BENCHMARK(VulkanDraws_Subject)->Name("VulkanStateDraws/Baseline")->Iterations(200);

void VulkanStateDraws_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.3");
    std::unique_ptr<Vulkan> vk = Vulkan::Get(state);
    if (!vk)
        return;
    DrawScene scene(vk->rhi);
    CommandListHandle list = vk->rhi->createCommandList();
    for (auto _ : state) {
        list->open();
        for (uint32_t i = 0; i < kDrawCount; ++i) {
            // The state is the same object each time, so the extra time over the baseline is what
            // the RHI spends on a state that has not changed.
            list->setGraphicsState(scene.state);
            list->drawIndexed({.vertexCount = 3});
        }
        list->close();
        state.PauseTiming();
        ExecuteAndWait(vk->rhi, list);
        state.ResumeTiming();
    }
}
BENCHMARK(VulkanStateDraws_Subject)->Name("VulkanStateDraws/Subject")->Iterations(200);

BufferHandle MakeWriteTarget(IDevice* device)
{
    BufferDesc desc;
    // 100,000 * 64 = 6,400,000 bytes. The cast makes the product 64-bit, so larger constants would
    // not wrap.
    desc.byteSize = uint64_t(kBufferWrites) * kWriteSize;
    desc.debugName = "Bench writes";
    return device->createBuffer(desc);
}

// 64-byte writes, each to its own range of one buffer.
void VulkanWriteBuffer_Baseline(benchmark::State& state)
{
    std::unique_ptr<Vulkan> vk = Vulkan::Get(state);
    if (!vk)
        return;
    BufferHandle target = MakeWriteTarget(vk->rhi);
    const VkBuffer buffer = static_cast<vulkan::Buffer*>(target.Get())->m_Buffer;
    RawCommands raw(*vk);
    // The remaining 61 bytes are zero; the subject writes the same contents.
    uint8_t data[kWriteSize] = {1, 2, 3};
    for (auto _ : state) {
        raw.Begin();
        // vkCmdUpdateBuffer copies the bytes into the command buffer as it is called, so the data
        // cost is part of the recording. The last write starts at 99,999 * 64 = 6,399,936 and ends
        // exactly at the buffer's end.
        for (uint32_t i = 0; i < kBufferWrites; ++i)
            vk->cmdUpdateBuffer(raw.buffer, buffer, uint64_t(i) * kWriteSize, kWriteSize, data);
        raw.End();
        state.PauseTiming();
        raw.SubmitAndWait();
        state.ResumeTiming();
    }
}
BENCHMARK(VulkanWriteBuffer_Baseline)->Name("VulkanWriteBuffer/Baseline")->Iterations(50);

void VulkanWriteBuffer_Subject(benchmark::State& state)
{
    state.SetLabel("limit=2.0");
    std::unique_ptr<Vulkan> vk = Vulkan::Get(state);
    if (!vk)
        return;
    BufferHandle target = MakeWriteTarget(vk->rhi);
    CommandListHandle list = vk->rhi->createCommandList();
    uint8_t data[kWriteSize] = {1, 2, 3};
    for (auto _ : state) {
        list->open();
        // The destination offset is the last argument here, and gives the same ranges as the
        // baseline.
        for (uint32_t i = 0; i < kBufferWrites; ++i)
            list->writeBuffer(target, data, kWriteSize, uint64_t(i) * kWriteSize);
        list->close();
        state.PauseTiming();
        ExecuteAndWait(vk->rhi, list);
        state.ResumeTiming();
    }
}
BENCHMARK(VulkanWriteBuffer_Subject)->Name("VulkanWriteBuffer/Subject")->Iterations(50);

// Both sides of the pair create their texture here, so size and format cannot drift apart.
// TexelBytes has to match them: 4 bytes per texel, rows without padding.
TextureHandle MakeUploadTarget(IDevice* device)
{
    TextureDesc desc;
    desc.width = desc.height = kTextureSide;
    desc.format = Format::RGBA8_UNORM;
    desc.debugName = "Bench upload";
    return device->createTexture(desc);
}

std::vector<uint8_t> TexelBytes()
{
    std::vector<uint8_t> bytes(size_t(kTextureSide) * kTextureSide * 4);
    // A repeating pattern that wraps at 256: byte 9 is 279 - 256 = 23.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31);
    return bytes;
}

// A texture upload until its copy has run: memcpy into mapped memory, a layout barrier and the copy.
void VulkanWriteTexture_Baseline(benchmark::State& state)
{
    std::unique_ptr<Vulkan> vk = Vulkan::Get(state);
    if (!vk)
        return;
    TextureHandle texture = MakeUploadTarget(vk->rhi);
    const std::vector<uint8_t> texels = TexelBytes();
    BufferDesc stagingDesc;
    stagingDesc.byteSize = texels.size();
    stagingDesc.cpuAccess = CpuAccessMode::Write;
    stagingDesc.debugName = "Bench staging";
    BufferHandle staging = vk->rhi->createBuffer(stagingDesc);
    // Mapped once and kept mapped through the loop, so an iteration pays for the memcpy and not
    // for mapping.
    void* mapped = vk->rhi->mapBuffer(staging, CpuAccessMode::Write);
    const VkBuffer source = static_cast<vulkan::Buffer*>(staging.Get())->m_Buffer;
    const VkImage image = static_cast<vulkan::Texture*>(texture.Get())->m_Image;
    RawCommands raw(*vk);
    VkImageMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    // Waits for all earlier commands before the copy stage may write.
    barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
    // An undefined old layout discards the previous contents, so the one barrier suits the first
    // iteration as well as later ones. Nothing is lost, as the copy overwrites the whole image.
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    // Here the numbers are first mip, mip count, first layer and layer count. The copy region
    // below takes mip, first layer and layer count, so its values are in a different order.
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &barrier;
    // Row length and image height stay zero, which means tightly packed: each row is 1024 * 4 =
    // 4096 bytes, as TexelBytes lays them out.
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {kTextureSide, kTextureSide, 1};
    for (auto _ : state) {
        // Overwrites the staging memory in place, which is allowed because the previous iteration
        // waited for its copy to finish.
        std::memcpy(mapped, texels.data(), texels.size());
        raw.Begin();
        vk->cmdPipelineBarrier2(raw.buffer, &dependency);
        vk->cmdCopyBufferToImage(raw.buffer, source, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
        raw.End();
        raw.SubmitAndWait();
    }
}
BENCHMARK(VulkanWriteTexture_Baseline)->Name("VulkanWriteTexture/Baseline")->Iterations(100);

void VulkanWriteTexture_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.5");
    std::unique_ptr<Vulkan> vk = Vulkan::Get(state);
    if (!vk)
        return;
    TextureHandle texture = MakeUploadTarget(vk->rhi);
    const std::vector<uint8_t> texels = TexelBytes();
    CommandListHandle list = vk->rhi->createCommandList();
    for (auto _ : state) {
        list->open();
        // The last argument is the row pitch, 1024 * 4 = 4096 bytes.
        list->writeTexture(texture, 0, 0, texels.data(), size_t(kTextureSide) * 4);
        list->close();
        // Inside the timed region, unlike in the draw benchmarks, because the baseline also times
        // its submission and wait.
        ExecuteAndWait(vk->rhi, list);
    }
}
BENCHMARK(VulkanWriteTexture_Subject)->Name("VulkanWriteTexture/Subject")->Iterations(100);

} // namespace
