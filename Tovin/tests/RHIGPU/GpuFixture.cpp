/*
 * Builds the Vulkan instance and device by hand from a library loaded at run time, then wraps them
 * in the RHI device the tests use. Function pointers are loaded in three stages, global, instance
 * and device, each needing the handle made before it. Trouble arrives by two ways, the layer's
 * debug callback and the RHI's message callback, and both end in State. Tests may take those
 * messages; what is left fails the test in TearDown, which releases everything in reverse order.
 */
#include "RHIGPU/GpuFixture.h"

#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include <vulkan/vulkan_core.h>

#include "RHI/RecordingCallback.h"
#include "Tovin/RHI/Vulkan/VulkanDevice.h"

namespace Tovin::Testing {

// Handles start out null, so TearDown can tell how far SetUp came and release only what exists.
// The debug callback gets a pointer to this object, so it must outlive the instance.
struct GpuTest::State {
    void* library = nullptr;
    PFN_vkGetInstanceProcAddr getInstanceProcAddr = nullptr;
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkDebugReportCallbackEXT report = VK_NULL_HANDLE;
    std::vector<VkSemaphore> semaphores;
    RecordingCallback messages;
    // Guards reports, since Vulkan may call the callback on whichever thread made the offending
    // call.
    std::mutex mutex;
    std::vector<std::string> reports;

    // While instance is still null this finds only global functions such as vkCreateInstance; the
    // others need the instance to exist.
    template <typename F>
    F Instance(const char* name) { return reinterpret_cast<F>(getInstanceProcAddr(instance, name)); }
};

namespace {

VKAPI_ATTR VkBool32 VKAPI_CALL OnReport(VkDebugReportFlagsEXT flags, VkDebugReportObjectTypeEXT, uint64_t, size_t location,
                                        int32_t, const char* prefix, const char* message, void* user)
{
    // The loader's own notices (a layer added by VK_INSTANCE_LAYERS) say nothing about the test; its errors do.
    const bool loaderNotice = std::strcmp(prefix, "Loader Message") == 0 && !(flags & VK_DEBUG_REPORT_ERROR_BIT_EXT);
    if (!loaderNotice &&
        (flags & (VK_DEBUG_REPORT_ERROR_BIT_EXT | VK_DEBUG_REPORT_WARNING_BIT_EXT | VK_DEBUG_REPORT_PERFORMANCE_WARNING_BIT_EXT))) {
        auto* state = static_cast<GpuTest::State*>(user);
        std::lock_guard lock(state->mutex);
        state->reports.push_back(std::string(prefix) + " (" + std::to_string(location) + "): " + message);
    }
    // VK_FALSE lets the Vulkan call that caused the report go on; VK_TRUE would ask the layer to
    // abort it.
    return VK_FALSE;
}

} // namespace

void GpuTest::SetUp()
{
    // Made before anything can fail: a failed ASSERT leaves SetUp early, but GoogleTest still runs
    // TearDown, which reads it.
    m_State = new State;
    State& s = *m_State;
    s.library = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(s.library, nullptr) << "libvulkan.so.1: " << dlerror();
    s.getInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(s.library, "vkGetInstanceProcAddr"));
    ASSERT_NE(s.getInstanceProcAddr, nullptr);
    // The RHI gets the same entry point, so both use the one library opened here.
    rhi::vulkan::LoadGlobalFunctions(reinterpret_cast<void*>(s.getInstanceProcAddr));

    VkDebugReportCallbackCreateInfoEXT reportInfo{VK_STRUCTURE_TYPE_DEBUG_REPORT_CALLBACK_CREATE_INFO_EXT};
    reportInfo.flags = VK_DEBUG_REPORT_ERROR_BIT_EXT | VK_DEBUG_REPORT_WARNING_BIT_EXT |
                       VK_DEBUG_REPORT_PERFORMANCE_WARNING_BIT_EXT;
    reportInfo.pfnCallback = OnReport;
    reportInfo.pUserData = m_State;
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "TovinTestsRHIGPU";
    app.apiVersion = VK_API_VERSION_1_3;
    const char* layers[] = {"VK_LAYER_KHRONOS_validation"};
    const char* extensions[] = {VK_EXT_DEBUG_REPORT_EXTENSION_NAME, VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME};
    // Synchronization validation on: a missing or too weak barrier is a report like any other.
    const VkValidationFeatureEnableEXT enables[] = {VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT};
    // reportInfo is chained behind the validation features, so reports made during
    // vkCreateInstance and vkDestroyInstance are caught too, when the callback object below does
    // not exist.
    VkValidationFeaturesEXT validation{VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT, &reportInfo};
    validation.enabledValidationFeatureCount = 1;
    validation.pEnabledValidationFeatures = enables;
    VkInstanceCreateInfo instanceInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO, &validation};
    instanceInfo.pApplicationInfo = &app;
    instanceInfo.enabledLayerCount = 1;
    instanceInfo.ppEnabledLayerNames = layers;
    instanceInfo.enabledExtensionCount = 2;
    instanceInfo.ppEnabledExtensionNames = extensions;
    auto createInstance = s.Instance<PFN_vkCreateInstance>("vkCreateInstance");
    ASSERT_EQ(createInstance(&instanceInfo, nullptr, &s.instance), VK_SUCCESS);
    // Must follow instance creation and come before the RHI device is made.
    rhi::vulkan::LoadInstanceFunctions(s.instance);
    ASSERT_EQ(s.Instance<PFN_vkCreateDebugReportCallbackEXT>("vkCreateDebugReportCallbackEXT")(s.instance, &reportInfo,
                                                                                             nullptr, &s.report),
              VK_SUCCESS);

    // Room for one handle, so the first device listed is used. With no device the handle stays
    // null, which the next check catches.
    uint32_t count = 1;
    s.Instance<PFN_vkEnumeratePhysicalDevices>("vkEnumeratePhysicalDevices")(s.instance, &count, &s.physicalDevice);
    ASSERT_NE(s.physicalDevice, VK_NULL_HANDLE) << "no Vulkan device (VK_ICD_FILENAMES names lavapipe's ICD file)";

    // Every feature the device reports, and only those.
    VkPhysicalDeviceVulkan13Features features13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    VkPhysicalDeviceVulkan12Features features12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES, &features13};
    VkPhysicalDeviceVulkan11Features features11{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES, &features12};
    VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &features11};
    // Fills the whole chain with what the device supports. The same chain then goes into
    // vkCreateDevice as it is, so nothing unsupported is asked for.
    s.Instance<PFN_vkGetPhysicalDeviceFeatures2>("vkGetPhysicalDeviceFeatures2")(s.physicalDevice, &features);
    const float priority = 1.f;
    VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    // Family 0 appears again in vkGetDeviceQueue and in graphicsQueueIndex below; the three must
    // agree.
    queueInfo.queueFamilyIndex = 0;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO, &features};
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    ASSERT_EQ(s.Instance<PFN_vkCreateDevice>("vkCreateDevice")(s.physicalDevice, &deviceInfo, nullptr, &s.device), VK_SUCCESS);
    rhi::vulkan::LoadDeviceFunctions(s.device);
    VkQueue queue = VK_NULL_HANDLE;
    auto getDeviceProcAddr = s.Instance<PFN_vkGetDeviceProcAddr>("vkGetDeviceProcAddr");
    reinterpret_cast<PFN_vkGetDeviceQueue>(getDeviceProcAddr(s.device, "vkGetDeviceQueue"))(s.device, 0, 0, &queue);

    rhi::vulkan::DeviceDesc desc;
    // The RHI's own refusals and errors are recorded here, apart from the layer's reports.
    desc.errorCB = &s.messages;
    desc.instance = s.instance;
    desc.physicalDevice = s.physicalDevice;
    desc.device = s.device;
    desc.graphicsQueue = queue;
    desc.graphicsQueueIndex = 0;
    desc.maxTimerQueries = 2048;
    m_Device = rhi::vulkan::CreateDevice(desc);
    ASSERT_TRUE(m_Device);
}

void GpuTest::TearDown()
{
    if (!m_State)
        return;
    State& s = *m_State;
    if (m_Device) {
        // The GPU has to be done before garbage collection can let go of what its submissions
        // held.
        m_Device->waitForIdle();
        m_Device->runGarbageCollection();
    }
    // The RHI device was built over handles it did not create, so it has to go while the VkDevice
    // is still alive.
    m_Device = nullptr;
    if (s.device) {
        auto getDeviceProcAddr = s.Instance<PFN_vkGetDeviceProcAddr>("vkGetDeviceProcAddr");
        auto destroySemaphore = reinterpret_cast<PFN_vkDestroySemaphore>(getDeviceProcAddr(s.device, "vkDestroySemaphore"));
        // Semaphores belong to the VkDevice and must be destroyed before it; after the wait above
        // no submission uses them.
        for (VkSemaphore semaphore : s.semaphores)
            destroySemaphore(s.device, semaphore, nullptr);
        reinterpret_cast<PFN_vkDestroyDevice>(getDeviceProcAddr(s.device, "vkDestroyDevice"))(s.device, nullptr);
    }
    if (s.report)
        s.Instance<PFN_vkDestroyDebugReportCallbackEXT>("vkDestroyDebugReportCallbackEXT")(s.instance, s.report, nullptr);
    if (s.instance)
        s.Instance<PFN_vkDestroyInstance>("vkDestroyInstance")(s.instance, nullptr);
    // Read only after the instance is gone, so reports caused by the teardown itself, such as
    // objects never destroyed, count as well. No callback can run any more, so the lock is not
    // needed.
    for (const std::string& report : s.reports)
        ADD_FAILURE() << "Vulkan report: " << report;
    for (const auto& message : s.messages.Take())
        ADD_FAILURE() << "RHI message: " << message.text;
    // Closed last, as the destroy functions called above come from this library.
    if (s.library)
        dlclose(s.library);
    delete m_State;
    m_State = nullptr;
}

// Empties both stores, RHI messages first and layer reports after them. Within each group the
// order of arrival is kept, but a layer report comes after all RHI messages even if it was made
// earlier. Whatever is taken here no longer fails the test.
std::vector<std::string> GpuTest::TakeReports()
{
    std::vector<std::string> result;
    for (const auto& message : m_State->messages.Take())
        result.push_back(message.text);
    std::lock_guard lock(m_State->mutex);
    for (std::string& report : m_State->reports)
        result.push_back(std::move(report));
    m_State->reports.clear();
    return result;
}

rhi::Object GpuTest::MakeBinarySemaphore()
{
    State& s = *m_State;
    auto getDeviceProcAddr = s.Instance<PFN_vkGetDeviceProcAddr>("vkGetDeviceProcAddr");
    VkSemaphoreCreateInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    VkSemaphore semaphore = VK_NULL_HANDLE;
    reinterpret_cast<PFN_vkCreateSemaphore>(getDeviceProcAddr(s.device, "vkCreateSemaphore"))(s.device, &info, nullptr, &semaphore);
    // Kept so that TearDown can destroy it; callers must not.
    s.semaphores.push_back(semaphore);
    // On 64-bit builds a VkSemaphore is a pointer, so it goes through uintptr_t to become the
    // 64-bit value the Object carries.
    return rhi::Object(uint64_t(reinterpret_cast<uintptr_t>(semaphore)));
}

void GpuTest::Run(const std::function<void(rhi::ICommandList*)>& record)
{
    rhi::CommandListHandle list = m_Device->createCommandList();
    list->open();
    record(list);
    list->close();
    rhi::ICommandList* lists[] = {list};
    m_Device->executeCommandLists(lists, 1);
    // Waiting first lets the collection release what this submission held, so a resource dropped
    // by the test is not kept alive by an earlier Run.
    m_Device->waitForIdle();
    m_Device->runGarbageCollection();
}

rhi::TextureHandle GpuTest::MakeTexture(rhi::Format format, uint32_t width, uint32_t height, const char* name,
                                        bool renderTarget, bool uav, uint32_t mips)
{
    rhi::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.mipLevels = mips;
    desc.format = format;
    desc.debugName = name;
    desc.isRenderTarget = renderTarget;
    desc.isUAV = uav;
    // A refused description gives an empty handle, which is passed on for the caller to check.
    return m_Device->createTexture(desc);
}

std::vector<uint8_t> GpuTest::ReadBack(rhi::ITexture* texture, uint32_t mip, uint32_t slice)
{
    // The staging texture copies the source's size, format and mip count, so one slice address
    // fits both sides of the copy.
    rhi::TextureDesc desc = texture->getDesc();
    desc.debugName = "Readback";
    rhi::StagingTextureHandle staging = m_Device->createStagingTexture(desc, rhi::CpuAccessMode::Read);
    const rhi::TextureSlice where{.mipLevel = mip, .arraySlice = slice};
    Run([&](rhi::ICommandList* list) { list->copyTexture(staging, where, texture, where); });
    size_t rowPitch = 0;
    auto* bytes = static_cast<const uint8_t*>(m_Device->mapStagingTexture(staging, where, rhi::CpuAccessMode::Read, &rowPitch));
    // Each mip halves the height but never goes below one row: height 16 at mip 2 gives 4 rows,
    // height 4 at mip 3 shifts to 0 and is raised to 1.
    const size_t rows = std::max(desc.height >> mip, 1u);
    // The size follows the mapped row pitch: a 4x4 RGBA8 texture with a pitch of 16 gives 64
    // bytes. The bytes are copied out because the mapping ends on the next line.
    std::vector<uint8_t> result(bytes, bytes + rowPitch * rows);
    m_Device->unmapStagingTexture(staging);
    return result;
}

rhi::ShaderHandle GpuTest::LoadShader(const std::string& file, rhi::ShaderType type)
{
    // Read in binary, since SPIR-V is a stream of 32-bit words that must arrive unchanged. The
    // file name without .spv also becomes the shader's name in messages.
    std::ifstream in(std::string(TV_TEST_SHADER_DIR) + "/" + file + ".spv", std::ios::binary);
    std::vector<char> code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return m_Device->createShader({type, file}, code.data(), code.size());
}

rhi::BufferHandle GpuTest::MakeBuffer(const void* data, size_t size, const char* name, bool vertex, bool index)
{
    rhi::BufferDesc desc;
    desc.byteSize = size;
    desc.debugName = name;
    desc.isVertexBuffer = vertex;
    desc.isIndexBuffer = index;
    rhi::BufferHandle buffer = m_Device->createBuffer(desc);
    // The upload is its own submission and Run waits for it, so the caller may free data on return
    // and use the buffer in its next list.
    Run([&](rhi::ICommandList* list) { list->writeBuffer(buffer, data, size); });
    return buffer;
}

} // namespace Tovin::Testing
