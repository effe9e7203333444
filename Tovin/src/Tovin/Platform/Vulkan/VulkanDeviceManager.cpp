/*
 * Brings Vulkan up from a loader opened at run time: instance, physical device, logical device
 * with its queues, and the RHI device built on them. The constructor opens the loader,
 * CreateInstance must succeed before CreateDevice, and InitSurfaceCapabilities relies on the
 * physical device and present family that CreateDevice stores. The enabled name sets collect
 * required names plus the optional ones the driver reports, then feed both the create calls and
 * the RHI device. Choices are left to the VulkanSelection functions, which work on records filled
 * here. DestroyDevice takes everything down in reverse order and leaves null handles.
 */
#include "Tovin/Platform/Vulkan/VulkanDeviceManager.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include <vulkan/vulkan.hpp>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/ValidationDevice.h"
#include "Tovin/RHI/Vulkan/VulkanDevice.h"

namespace Tovin {

using namespace VulkanSelection;

namespace {

// Only the soname, searched on the system library path.
const char* s_LoaderName = "libvulkan.so.1";
// When true, features the device does not report are requested as well, so vkCreateDevice can fail
// with VK_ERROR_FEATURE_NOT_PRESENT.
bool s_RequestUnsupportedFeatures = false;
// Copied into the RHI device description by CreateDevice, so a change reaches only devices created
// afterwards.
int (*s_QueueResultOverride)(const char*) = nullptr;

constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";
constexpr const char* kDebugReportExtension = "VK_EXT_debug_report";
constexpr const char* kValidationFeaturesExtension = "VK_EXT_validation_features";

// The function table shared by the raw calls here and the vk:: wrappers. Its entries become usable
// in stages: global functions first, then those of the instance, then those of the device.
auto& Vk() { return VULKAN_HPP_DEFAULT_DISPATCHER; }

template <size_t N>
std::string Name(const vk::ArrayWrapper1D<char, N>& name)
{
    // The length is bounded by the array, so a name that fills it without a terminator is not read
    // past its end.
    return std::string(name.data(), strnlen(name.data(), std::min<size_t>(N, 256)));
}

// The pointers refer to the strings inside `names`: the set must outlive the result, and no name
// may be erased while it is in use.
std::vector<const char*> CStrings(const std::unordered_set<std::string>& names)
{
    std::vector<const char*> result;
    for (const std::string& name : names)
        result.push_back(name.c_str());
    return result;
}

void LogNames(const char* title, const std::unordered_set<std::string>& names)
{
    TV_CORE_INFO("{}", title);
    for (const std::string& name : names)
        TV_CORE_INFO("    {}", name);
}

VKAPI_ATTR VkBool32 VKAPI_CALL OnDebugReportCallback(VkDebugReportFlagsEXT, VkDebugReportObjectTypeEXT, uint64_t, size_t location,
                                                     int32_t code, const char* layerPrefix, const char* message, void* user)
{
    // `user` is the manager that InstallDebugReportCallback registered as pUserData.
    static_cast<const VulkanDeviceManager*>(user)->OnDebugReport(uint64_t(location), code, layerPrefix, message);
    // VK_FALSE lets the Vulkan call that triggered the message carry on; VK_TRUE would ask the
    // layer to abort it.
    return VK_FALSE;
}

// Appends `next` to the end of the chain that starts at `head`.
void Chain(void* head, void* next)
{
    // Works for any Vulkan structure that starts with sType and pNext. Only the first node of
    // `next` is linked, so a chain already hanging from it comes along.
    auto* node = static_cast<VkBaseOutStructure*>(head);
    while (node->pNext)
        node = node->pNext;
    node->pNext = static_cast<VkBaseOutStructure*>(next);
}

} // namespace

void DefaultMessageCallback::message(rhi::MessageSeverity severity, const char* text)
{
    // The text is passed as an argument and not as the format string, so braces inside a message
    // are printed as they are.
    switch (severity) {
    case rhi::MessageSeverity::Info: TV_CORE_INFO("{0}", text); break;
    case rhi::MessageSeverity::Warning: TV_CORE_WARN("{0}", text); break;
    case rhi::MessageSeverity::Error: TV_CORE_ERROR("{0}", text); break;
    case rhi::MessageSeverity::Fatal: TV_CORE_FATAL("{0}", text); break;
    default: break;
    }
}

DefaultMessageCallback& DefaultMessageCallback::GetInstance()
{
    // Built on first use and alive until the program ends, so device descriptions can hold its
    // address.
    static DefaultMessageCallback s_Instance;
    return s_Instance;
}

// Read by the constructor, so it must be set before a manager is created. Only the pointer is
// stored; the string has to stay alive.
void VulkanDeviceManager::SetLoaderName(const char* name) { s_LoaderName = name; }
void VulkanDeviceManager::SetRequestUnsupportedFeatures(bool request) { s_RequestUnsupportedFeatures = request; }
void VulkanDeviceManager::SetQueueResultOverride(int (*result)(const char*)) { s_QueueResultOverride = result; }

// Asks the Vulkan RHI device directly, even when GetDevice hands out the validation layer.
bool VulkanDeviceManager::IsDeviceLost() const { return rhi::vulkan::IsDeviceLost(m_RhiDevice); }

VulkanDeviceManager::VulkanDeviceManager(void* windowHandle) : DeviceManager(windowHandle)
{
    // RTLD_LOCAL keeps the loader's symbols out of the global lookup; entry points are reached
    // through dlsym instead.
    m_Library = dlopen(s_LoaderName, RTLD_NOW | RTLD_LOCAL);
    TV_CORE_VERIFY(m_Library, "Failed to load vulkan library!");
}

VulkanDeviceManager::~VulkanDeviceManager()
{
    // Must come before dlclose, because the destroy functions it calls live in the loaded library.
    DestroyDevice();
    if (m_Library)
        dlclose(m_Library);
}

bool VulkanDeviceManager::CreateInstance()
{
    // Both names are optional, so a machine without the validation layer still gets an instance,
    // and CreateInstanceInternal warns about it.
    if (m_Specification.debugRuntime) {
        m_OptionalInstanceExtensions.insert(kDebugReportExtension);
        m_OptionalLayers.insert(kValidationLayer);
    }
    // The one symbol taken from the library by name; the other entry points are resolved through
    // it.
    void* getInstanceProcAddr = dlsym(m_Library, "vkGetInstanceProcAddr");
    if (!getInstanceProcAddr)
        return false;
    rhi::vulkan::LoadGlobalFunctions(getInstanceProcAddr);
    return CreateInstanceInternal();
}

// On entry `enabled` holds the required names; optional names join it when available. With enabled
// {A}, optional {B, C} and available {A, B}, it ends as {A, B} and the result is true: C is
// dropped silently. Without A in the available list the result is false and A is logged.
bool VulkanDeviceManager::EnableNames(NameSet& enabled, const NameSet& optional, const std::vector<std::string>& available,
                                      const char* failureText)
{
    // Copied before the loop adds optional names, so only required ones can be reported as
    // missing.
    NameSet missing = enabled;
    for (const std::string& name : available) {
        if (optional.contains(name))
            enabled.insert(name);
        missing.erase(name);
    }
    if (missing.empty())
        return true;
    // The set has no fixed order; sorting keeps the error text the same from run to run.
    std::vector<std::string> sorted(missing.begin(), missing.end());
    std::sort(sorted.begin(), sorted.end());
    std::string text = failureText;
    for (const std::string& name : sorted)
        text += "\n  - " + name;
    TV_CORE_ERROR("{}", text);
    return false;
}

// Settles the names first, then the version, then creates the instance. Extensions and layers are
// checked here so that a failure names what is missing, where vkCreateInstance would return only
// an error code.
bool VulkanDeviceManager::CreateInstanceInternal()
{
    const DeviceSpecification& spec = m_Specification;
    // A window's surface extensions come in its specification (the window system names them).
    if (!spec.headless)
        m_EnabledInstanceExtensions.insert("VK_KHR_surface");
    // The sets absorb duplicates, so a name given by both the specification and this class is
    // passed to Vulkan once.
    m_EnabledInstanceExtensions.insert(spec.requiredInstanceExtensions.begin(), spec.requiredInstanceExtensions.end());
    m_OptionalInstanceExtensions.insert(spec.optionalInstanceExtensions.begin(), spec.optionalInstanceExtensions.end());
    m_EnabledLayers.insert(spec.requiredLayers.begin(), spec.requiredLayers.end());
    m_OptionalLayers.insert(spec.optionalLayers.begin(), spec.optionalLayers.end());

    std::vector<std::string> layers;
    for (const vk::LayerProperties& properties : vk::enumerateInstanceLayerProperties())
        layers.push_back(Name(properties.layerName));
    std::vector<std::string> extensions;
    for (const vk::ExtensionProperties& properties : vk::enumerateInstanceExtensionProperties())
        extensions.push_back(Name(properties.extensionName));
    // The validation layer's own extension turns on its synchronization checks (below).
    if (spec.debugRuntime && std::find(layers.begin(), layers.end(), kValidationLayer) != layers.end()) {
        // Extensions that a layer provides are listed only when that layer is named in the query.
        // A name that appears in both lists does no harm, as EnableNames works on sets.
        for (const vk::ExtensionProperties& properties : vk::enumerateInstanceExtensionProperties(std::string(kValidationLayer)))
            extensions.push_back(Name(properties.extensionName));
        m_OptionalInstanceExtensions.insert(kValidationFeaturesExtension);
    }
    if (!EnableNames(m_EnabledInstanceExtensions, m_OptionalInstanceExtensions, extensions,
                     "Cannot create a Vulkan instance because the following required extension(s) are not supported:"))
        return false;
    LogNames("Enabled Vulkan instance extensions:", m_EnabledInstanceExtensions);

    if (!EnableNames(m_EnabledLayers, m_OptionalLayers, layers,
                     "Cannot create a Vulkan instance because the following required layer(s) are not supported:"))
        return false;
    if (spec.debugRuntime && !m_EnabledLayers.contains(kValidationLayer))
        TV_CORE_WARN("Vulkan validation layers requested but not available. Install the vulkan-validationlayers package for debug diagnostics.");
    LogNames("Enabled Vulkan layers:", m_EnabledLayers);

    // This is the version of the loader; SelectDeviceExtensions looks at the version of the device
    // separately.
    uint32_t version = 0;
    VkResult result = Vk().vkEnumerateInstanceVersion(&version);
    if (result != VK_SUCCESS) {
        TV_CORE_ERROR("Call to vkEnumerateInstanceVersion failed, error code = {}", ResultName(result));
        return false;
    }
    if (std::string error = CheckInstanceVersion(version); !error.empty()) {
        TV_CORE_ERROR("{}", error);
        return false;
    }

    // Both lists point into the member sets, which must not lose names before vkCreateInstance
    // returns.
    std::vector<const char*> layerNames = CStrings(m_EnabledLayers);
    std::vector<const char*> extensionNames = CStrings(m_EnabledInstanceExtensions);
    VkApplicationInfo application { VK_STRUCTURE_TYPE_APPLICATION_INFO };
    // Requests the full version the loader reports, which has just passed CheckInstanceVersion.
    application.apiVersion = version;
    VkInstanceCreateInfo info { VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO };
    info.pApplicationInfo = &application;
    info.enabledLayerCount = uint32_t(layerNames.size());
    info.ppEnabledLayerNames = layerNames.data();
    info.enabledExtensionCount = uint32_t(extensionNames.size());
    info.ppEnabledExtensionNames = extensionNames.data();
    // `enables` and `validation` are declared outside the condition below because vkCreateInstance
    // reads them through info.pNext.
    const VkValidationFeatureEnableEXT enables[] = { VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT };
    VkValidationFeaturesEXT validation { VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT };
    validation.enabledValidationFeatureCount = 1;
    validation.pEnabledValidationFeatures = enables;
    // A structure from an extension may be chained only when that extension is enabled, and this
    // extension comes from the validation layer, so both are tested.
    if (m_EnabledLayers.contains(kValidationLayer) && m_EnabledInstanceExtensions.contains(kValidationFeaturesExtension))
        info.pNext = &validation;
    result = Vk().vkCreateInstance(&info, nullptr, &m_Instance);
    if (result != VK_SUCCESS) {
        // DestroyDevice and EnumerateAdapters take a non-null handle to mean that an instance
        // exists.
        m_Instance = VK_NULL_HANDLE;
        TV_CORE_ERROR("Failed to create a Vulkan instance, error code = {}", ResultName(result));
        return false;
    }
    // Instance functions are looked up with the instance handle, so this can only follow a
    // successful creation.
    rhi::vulkan::LoadInstanceFunctions(m_Instance);
    return true;
}

// Only the low 32 bits are compared. An ID of 0x80000001 arrives as 0xFFFFFFFF80000001 and still
// matches a list entry of 0x80000001. Messages that are not on the list are logged as warnings,
// whatever their kind.
void VulkanDeviceManager::OnDebugReport(uint64_t location, int32_t code, const char* layerPrefix, const char* message) const
{
    // The validation layer hands its 32-bit message ID over as the location, sign-extended.
    for (uint64_t ignored : m_Specification.ignoredDebugReportLocations)
        if (uint32_t(ignored) == uint32_t(location))
            return;
    TV_CORE_WARN("[Renderer] [Vulkan: location=0x{0:x} code={1}, layerPrefix='{2}'] {3}\n", location, code, layerPrefix, message);
}

// Needs the debug report extension enabled on the instance, which CreateDevice checks first;
// without it the create function is not available.
void VulkanDeviceManager::InstallDebugReportCallback()
{
    VkDebugReportCallbackCreateInfoEXT info { VK_STRUCTURE_TYPE_DEBUG_REPORT_CALLBACK_CREATE_INFO_EXT };
    info.flags = VK_DEBUG_REPORT_WARNING_BIT_EXT | VK_DEBUG_REPORT_PERFORMANCE_WARNING_BIT_EXT | VK_DEBUG_REPORT_ERROR_BIT_EXT;
    info.pfnCallback = OnDebugReportCallback;
    // The layer keeps this address, so the manager must stay in place until DestroyDevice removes
    // the callback.
    info.pUserData = this;
    VkResult result = Vk().vkCreateDebugReportCallbackEXT(m_Instance, &info, nullptr, &m_DebugReportCallback);
    TV_CORE_VERIFY(result == VK_SUCCESS);
}

// Expects a live instance. On failure whatever was already created stays in the members until
// DestroyDevice runs.
bool VulkanDeviceManager::CreateDevice()
{
    DeviceSpecification& spec = m_Specification;
    if (spec.debugRuntime && m_EnabledInstanceExtensions.contains(kDebugReportExtension))
        InstallDebugReportCallback();
    m_EnabledDeviceExtensions.insert(spec.requiredDeviceExtensions.begin(), spec.requiredDeviceExtensions.end());
    m_OptionalDeviceExtensions.insert(spec.optionalDeviceExtensions.begin(), spec.optionalDeviceExtensions.end());
    if (!spec.headless) {
        // Only the channel order changes; the encoding stays, so an sRGB format remains sRGB. The
        // result is written back to the specification, where FitSurfaceCapabilities later finds
        // it.
        if (spec.swapChainFormat == rhi::Format::SRGBA8_UNORM)
            spec.swapChainFormat = rhi::Format::SBGRA8_UNORM;
        else if (spec.swapChainFormat == rhi::Format::RGBA8_UNORM)
            spec.swapChainFormat = rhi::Format::BGRA8_UNORM;
    }
    // The order matters: queue families are read from the picked device, and
    // SelectDeviceExtensions needs their indices to create the logical device. The first failure
    // skips the rest.
    if (!PickPhysicalDevice() || !FindQueueFamilies(m_PhysicalDevice) || !SelectDeviceExtensions())
        return false;

    std::vector<const char*> instanceExtensions = CStrings(m_EnabledInstanceExtensions);
    std::vector<const char*> deviceExtensions = CStrings(m_EnabledDeviceExtensions);
    rhi::vulkan::DeviceDesc desc;
    desc.errorCB = &DefaultMessageCallback::GetInstance();
    desc.instance = m_Instance;
    desc.physicalDevice = m_PhysicalDevice;
    desc.device = m_Device;
    desc.graphicsQueue = m_GraphicsQueue;
    desc.graphicsQueueIndex = m_Families.graphics;
    // A family may have been found without its queue being requested, so only queues that were
    // fetched are passed on.
    if (spec.computeQueue) {
        desc.computeQueue = m_ComputeQueue;
        desc.computeQueueIndex = m_Families.compute;
    }
    if (spec.copyQueue) {
        desc.transferQueue = m_TransferQueue;
        desc.transferQueueIndex = m_Families.transfer;
    }
    desc.instanceExtensions = instanceExtensions.data();
    desc.numInstanceExtensions = instanceExtensions.size();
    desc.deviceExtensions = deviceExtensions.data();
    desc.numDeviceExtensions = deviceExtensions.size();
    desc.maxTimerQueries = 2048;
    desc.bufferDeviceAddressSupported = m_BufferDeviceAddressSupported;
    desc.queueResultOverride = s_QueueResultOverride;
    m_RhiDevice = rhi::vulkan::CreateDevice(desc);
    if (!m_RhiDevice)
        return false;
    // GetDevice prefers this handle, so a layer left from an earlier creation would hide the new
    // device.
    m_ValidationDevice = nullptr;
    if (spec.nvrhiValidation)
        m_ValidationDevice = rhi::validation::CreateValidationLayer(m_RhiDevice);
    return true;
}

// Candidates are pushed in the order of `devices`, so the index that ChoosePhysicalDevice returns
// is valid for both lists.
bool VulkanDeviceManager::PickPhysicalDevice()
{
    std::vector<vk::PhysicalDevice> devices = vk::Instance(m_Instance).enumeratePhysicalDevices();
    std::vector<PhysicalDeviceCandidate> candidates;
    for (vk::PhysicalDevice device : devices) {
        PhysicalDeviceCandidate candidate;
        vk::PhysicalDeviceProperties properties = device.getProperties();
        candidate.name = Name(properties.deviceName);
        candidate.type = VkPhysicalDeviceType(properties.deviceType);
        for (const vk::ExtensionProperties& extension : device.enumerateDeviceExtensionProperties())
            candidate.extensions.insert(Name(extension.extensionName));
        vk::PhysicalDeviceFeatures features = device.getFeatures();
        candidate.samplerAnisotropy = features.samplerAnisotropy;
        candidate.textureCompressionBC = features.textureCompressionBC;
        candidate.queueFamilies = QueueFamiliesOf(device);
        candidates.push_back(std::move(candidate));
    }
    // Runs before SelectDeviceExtensions adds the optional names, so a device is not rejected for
    // lacking one of those.
    int32_t chosen = ChoosePhysicalDevice(candidates, m_EnabledDeviceExtensions, m_Specification);
    if (chosen < 0)
        return false;
    m_PhysicalDevice = devices[size_t(chosen)];
    return true;
}

bool VulkanDeviceManager::FindQueueFamilies(VkPhysicalDevice physicalDevice)
{
    // The namespace has to be spelled out, because the member function of the same name hides the
    // free one.
    return VulkanSelection::FindQueueFamilies(QueueFamiliesOf(physicalDevice), m_Specification, m_Families);
}

// Gives one record per family in Vulkan's order and leaves none out, so a position in the result
// is also the family index that Vulkan calls expect.
std::vector<QueueFamily> VulkanDeviceManager::QueueFamiliesOf(VkPhysicalDevice physicalDevice) const
{
    std::vector<QueueFamily> families;
    const DeviceSpecification& spec = m_Specification;
    for (const vk::QueueFamilyProperties& family : vk::PhysicalDevice(physicalDevice).getQueueFamilyProperties()) {
        // The size before the push is the index of the family being examined.
        const uint32_t index = uint32_t(families.size());
        // Without the window system's answer, every family that draws is taken to present.
        const bool canPresent = !spec.headless && (spec.presentSupport ? spec.presentSupport(m_Instance, physicalDevice, index)
                                                                       : bool(family.queueFlags & vk::QueueFlagBits::eGraphics));
        families.push_back({ VkQueueFlags(family.queueFlags), family.queueCount, canPresent });
    }
    return families;
}

// Does more than select extensions: it also queries the features, creates the logical device,
// loads its functions and fetches the queues. It needs m_PhysicalDevice and m_Families to be set.
bool VulkanDeviceManager::SelectDeviceExtensions()
{
    const DeviceSpecification& spec = m_Specification;
    vk::PhysicalDevice physicalDevice(m_PhysicalDevice);
    for (const vk::ExtensionProperties& extension : physicalDevice.enumerateDeviceExtensionProperties()) {
        std::string name = Name(extension.extensionName);
        // The mutable-format extension depends on VK_KHR_swapchain, which a headless device does
        // not enable.
        if (m_OptionalDeviceExtensions.contains(name) && !(spec.headless && name == "VK_KHR_swapchain_mutable_format"))
            m_EnabledDeviceExtensions.insert(name);
        if (spec.rayTracingExtensions && m_RayTracingExtensions.contains(name))
            m_EnabledDeviceExtensions.insert(name);
    }
    if (!spec.headless)
        m_EnabledDeviceExtensions.insert("VK_KHR_swapchain");

    VkPhysicalDeviceProperties properties {};
    Vk().vkGetPhysicalDeviceProperties(m_PhysicalDevice, &properties);
    m_RendererString = properties.deviceName;
    LogNames("Enabled Vulkan device extensions:", m_EnabledDeviceExtensions);
    auto enabled = [&](const char* name) { return m_EnabledDeviceExtensions.contains(name); };
    m_SwapChainMutableFormatSupported = enabled("VK_KHR_swapchain_mutable_format");

    // The query chain holds only structures of the device's own version and of enabled extensions.
    const bool vulkan12 = properties.apiVersion >= VK_API_VERSION_1_2;
    const bool vulkan13 = properties.apiVersion >= VK_API_VERSION_1_3;
    DeviceFeatures reported;
    VkPhysicalDeviceMaintenance4Features maintenance4 { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_4_FEATURES };
    VkPhysicalDeviceBufferDeviceAddressFeatures bufferAddress { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_BUFFER_DEVICE_ADDRESS_FEATURES };
    VkPhysicalDeviceFragmentShadingRateFeaturesKHR shadingRate { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FRAGMENT_SHADING_RATE_FEATURES_KHR };
    VkPhysicalDeviceMeshShaderFeaturesNV meshShader { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MESH_SHADER_FEATURES_NV };
    VkPhysicalDeviceRayQueryFeaturesKHR rayQuery { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_QUERY_FEATURES_KHR };
    VkPhysicalDeviceRayTracingPipelineFeaturesKHR rayPipeline { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_FEATURES_KHR };
    VkPhysicalDeviceAccelerationStructureFeaturesKHR acceleration { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_FEATURES_KHR };
    // Maintenance4 became core in 1.3 and is a field of the Vulkan 1.3 structure there, so the
    // separate structure serves older devices only.
    const bool useMaintenance4 = !vulkan13 && enabled("VK_KHR_maintenance4");
    VkPhysicalDeviceFeatures2 query { VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2 };
    // The Vulkan 1.1 feature structure was itself introduced with 1.2, so both depend on the same
    // test. On a 1.2 device the 1.3 record is not chained and stays zero, which reads as not
    // reported.
    if (vulkan12) {
        Chain(&query, &reported.vulkan11);
        Chain(&query, &reported.vulkan12);
    }
    if (vulkan13)
        Chain(&query, &reported.vulkan13);
    if (useMaintenance4)
        Chain(&query, &maintenance4);
    if (!vulkan12)
        Chain(&query, &bufferAddress);
    struct Optional {
        const char* extension;
        void* structure;
    };
    // One table drives both the query chain and the creation chain, so the two cover the same
    // extensions.
    const Optional optionals[] = { { "VK_KHR_fragment_shading_rate", &shadingRate }, { "VK_NV_mesh_shader", &meshShader },
                                   { "VK_KHR_ray_query", &rayQuery }, { "VK_KHR_ray_tracing_pipeline", &rayPipeline },
                                   { "VK_KHR_acceleration_structure", &acceleration } };
    for (const Optional& optional : optionals)
        if (enabled(optional.extension))
            Chain(&query, optional.structure);
    // Linked last, so no local structure ends up hanging from the caller's chain. The driver fills
    // it in during the query; it is not carried over into the creation chain.
    if (m_Specification.featuresChain)
        Chain(&query, m_Specification.featuresChain);
    Vk().vkGetPhysicalDeviceFeatures2(m_PhysicalDevice, &query);
    reported.core = query.features;
    if (!vulkan12)
        reported.vulkan12.bufferDeviceAddress = bufferAddress.bufferDeviceAddress;

    std::vector<float> priorities { 1.0f };
    // Vulkan accepts a family only once among the queue requests. With graphics 0, present 0 and
    // compute 2 the list becomes {0, 2}.
    std::vector<uint32_t> families { uint32_t(m_Families.graphics) };
    auto addFamily = [&](int32_t family) {
        if (std::find(families.begin(), families.end(), uint32_t(family)) == families.end())
            families.push_back(uint32_t(family));
    };
    if (!spec.headless)
        addFamily(m_Families.present);
    if (spec.computeQueue)
        addFamily(m_Families.compute);
    if (spec.copyQueue)
        addFamily(m_Families.transfer);
    std::vector<VkDeviceQueueCreateInfo> queues;
    for (uint32_t family : families) {
        VkDeviceQueueCreateInfo queue { VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO };
        queue.queueFamilyIndex = family;
        queue.queueCount = 1;
        // All requests share the one priority value, which must stay alive until vkCreateDevice
        // returns.
        queue.pQueuePriorities = priorities.data();
        queues.push_back(queue);
    }

    DeviceFeatures wanted;
    // The flag is inverted: by default unreported features are left out and their names come back
    // for the warning below.
    std::vector<std::string> missing = SelectDeviceFeatures(reported, !s_RequestUnsupportedFeatures, wanted);
    if (!missing.empty() && !s_RequestUnsupportedFeatures) {
        std::string names;
        for (const std::string& name : missing)
            names += (names.empty() ? "" : ", ") + name;
        TV_CORE_WARN("Vulkan device does not support requested features: {}", names);
    }
    // What the optional extensions' structures reported is what they enable.
    rayPipeline.rayTracingPipelineShaderGroupHandleCaptureReplay = VK_FALSE;
    // Features the renderer does without are cleared, since these same structures are passed to
    // vkCreateDevice and would otherwise enable whatever the driver reported.
    rayPipeline.rayTracingPipelineShaderGroupHandleCaptureReplayMixed = VK_FALSE;
    rayPipeline.rayTracingPipelineTraceRaysIndirect = VK_FALSE;
    acceleration.accelerationStructureCaptureReplay = acceleration.accelerationStructureIndirectBuild = VK_FALSE;
    acceleration.accelerationStructureHostCommands = acceleration.descriptorBindingAccelerationStructureUpdateAfterBind = VK_FALSE;
    // The links of the query chain must be cut before the structures are reused. If shadingRate
    // still pointed to meshShader, appending meshShader would walk to meshShader itself and link
    // it to itself, and the next Chain call would never end.
    meshShader.pNext = shadingRate.pNext = rayQuery.pNext = rayPipeline.pNext = acceleration.pNext = maintenance4.pNext = nullptr;

    VkDeviceCreateInfo info { VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO };
    // A placeholder that gives Chain a node to start from; only its pNext is used, and it stays
    // null when nothing is appended.
    VkBaseOutStructure head {};
    if (vulkan12) {
        Chain(&head, &wanted.vulkan12);
        Chain(&head, &wanted.vulkan11);
    }
    if (vulkan13)
        Chain(&head, &wanted.vulkan13);
    else if (useMaintenance4)
        Chain(&head, &maintenance4);
    for (const Optional& optional : optionals)
        if (enabled(optional.extension))
            Chain(&head, optional.structure);
    std::vector<const char*> extensionNames = CStrings(m_EnabledDeviceExtensions);
    info.pNext = head.pNext;
    info.queueCreateInfoCount = uint32_t(queues.size());
    info.pQueueCreateInfos = queues.data();
    info.enabledExtensionCount = uint32_t(extensionNames.size());
    info.ppEnabledExtensionNames = extensionNames.data();
    // The core features go in here, so the pNext chain must not also contain a
    // VkPhysicalDeviceFeatures2; Vulkan forbids using both.
    info.pEnabledFeatures = &wanted.core;
    // The hook comes last and sees the finished request. The pointers inside `info` lead to locals
    // of this function and must not be kept after the hook returns.
    if (spec.deviceCreateInfoHook)
        spec.deviceCreateInfoHook(info);

    VkResult result = Vk().vkCreateDevice(m_PhysicalDevice, &info, nullptr, &m_Device);
    if (result != VK_SUCCESS) {
        // Keeps DestroyDevice from destroying a device that was never created.
        m_Device = VK_NULL_HANDLE;
        TV_CORE_ERROR("Failed to create a Vulkan physical device, error code = {}", ResultName(result));
        return false;
    }
    rhi::vulkan::LoadDeviceFunctions(m_Device);
    // One queue was requested per family, so index 0 is the only one. Roles that share a family
    // receive the same VkQueue.
    Vk().vkGetDeviceQueue(m_Device, uint32_t(m_Families.graphics), 0, &m_GraphicsQueue);
    if (spec.computeQueue)
        Vk().vkGetDeviceQueue(m_Device, uint32_t(m_Families.compute), 0, &m_ComputeQueue);
    if (spec.copyQueue)
        Vk().vkGetDeviceQueue(m_Device, uint32_t(m_Families.transfer), 0, &m_TransferQueue);
    if (!spec.headless)
        Vk().vkGetDeviceQueue(m_Device, uint32_t(m_Families.present), 0, &m_PresentQueue);
    m_BufferDeviceAddressSupported = wanted.vulkan12.bufferDeviceAddress;
    TV_CORE_INFO("Created Vulkan device: {}", m_RendererString);
    return true;
}

// Can be called repeatedly, as the destructor does after an explicit call: each handle is tested
// and then set to null.
void VulkanDeviceManager::DestroyDevice()
{
    // The RHI handles are released first, because their device works on m_Device.
    m_RhiDevice = nullptr;
    m_ValidationDevice = nullptr;
    m_RendererString.clear();
    if (m_Device) {
        Vk().vkDestroyDevice(m_Device, nullptr);
        m_Device = VK_NULL_HANDLE;
    }
    // The callback belongs to the instance and has to go before it. Removing it after the device
    // means that messages from the device's destruction are still reported.
    if (m_DebugReportCallback) {
        Vk().vkDestroyDebugReportCallbackEXT(m_Instance, m_DebugReportCallback, nullptr);
        m_DebugReportCallback = VK_NULL_HANDLE;
    }
    if (m_Instance) {
        Vk().vkDestroyInstance(m_Instance, nullptr);
        m_Instance = VK_NULL_HANDLE;
    }
}

rhi::IDevice* VulkanDeviceManager::GetDevice() const
{
    // Callers get the validation layer when there is one, so their calls are checked before they
    // reach the Vulkan device.
    return m_ValidationDevice ? m_ValidationDevice.Get() : m_RhiDevice.Get();
}

// Call it after CreateDevice. It can change the swap-chain fields of m_Specification, so those
// should be read afterwards.
bool VulkanDeviceManager::InitSurfaceCapabilities(VkSurfaceKHR surface)
{
    if (m_Specification.headless)
        return true;
    if (!surface) {
        TV_CORE_ERROR("[Renderer] InitSurfaceCapabilities called without a valid window surface");
        return false;
    }
    vk::PhysicalDevice physicalDevice(m_PhysicalDevice);
    SurfaceInfo info;
    info.capabilities = physicalDevice.getSurfaceCapabilitiesKHR(surface);
    for (const vk::SurfaceFormatKHR& format : physicalDevice.getSurfaceFormatsKHR(surface))
        info.formats.push_back(format);
    for (vk::PresentModeKHR mode : physicalDevice.getSurfacePresentModesKHR(surface))
        info.presentModes.push_back(VkPresentModeKHR(mode));
    // The sign test comes first so that a missing family, -1, is not turned into a huge unsigned
    // index.
    info.presentSupported = m_Families.present >= 0 && physicalDevice.getSurfaceSupportKHR(uint32_t(m_Families.present), surface);
    return FitSurfaceCapabilities(m_Specification, info);
}

// Needs only the instance, so adapters can be listed before CreateDevice. Without an instance the
// caller's list is left untouched; otherwise its old contents are replaced.
bool VulkanDeviceManager::EnumerateAdapters(std::vector<PhysicalDeviceInfo>& adapters)
{
    if (!m_Instance)
        return false;
    adapters.clear();
    for (vk::PhysicalDevice device : vk::Instance(m_Instance).enumeratePhysicalDevices()) {
        vk::PhysicalDeviceProperties properties = device.getProperties();
        PhysicalDeviceInfo info;
        info.name = Name(properties.deviceName);
        info.vendorID = properties.vendorID;
        info.deviceID = properties.deviceID;
        vk::PhysicalDeviceMemoryProperties memory = device.getMemoryProperties();
        // All device-local heaps are added up: heaps of 8192 MiB and 256 MiB that are device-local
        // and one of 16384 MiB that is not contribute 8448 MiB. Shared memory that an integrated
        // GPU marks as device-local counts too.
        for (uint32_t i = 0; i < memory.memoryHeapCount; i++)
            if (memory.memoryHeaps[i].flags & vk::MemoryHeapFlagBits::eDeviceLocal)
                info.dedicatedVideoMemory += memory.memoryHeaps[i].size;
        info.physicalDevice = device;
        adapters.push_back(std::move(info));
    }
    return true;
}

// Appends to the caller's list without clearing it, in no particular order.
void VulkanDeviceManager::GetEnabledInstanceExtensions(std::vector<std::string>& names) const
{
    names.insert(names.end(), m_EnabledInstanceExtensions.begin(), m_EnabledInstanceExtensions.end());
}

void VulkanDeviceManager::GetEnabledDeviceExtensions(std::vector<std::string>& names) const
{
    // Holds the full set, including the optional names, only once SelectDeviceExtensions has run.
    names.insert(names.end(), m_EnabledDeviceExtensions.begin(), m_EnabledDeviceExtensions.end());
}

void VulkanDeviceManager::GetEnabledLayers(std::vector<std::string>& names) const
{
    // Optional layers appear here only if CreateInstanceInternal found them available.
    names.insert(names.end(), m_EnabledLayers.begin(), m_EnabledLayers.end());
}

} // namespace Tovin

namespace Tovin {

// Fills `properties` only on success. A null device or one without a Vulkan physical device gives
// false and leaves the record as it was.
bool QueryGpuProperties(rhi::IDevice* device, GpuProperties& properties)
{
    if (!device)
        return false;
    // VkPhysicalDevice is a pointer to VkPhysicalDevice_T, so the typed pointer is the handle
    // itself.
    auto* physicalDevice = device->getNativeObject(rhi::ObjectTypes::VK_PhysicalDevice).as<VkPhysicalDevice_T>();
    if (!physicalDevice)
        return false;
    vk::PhysicalDeviceProperties vkProperties = vk::PhysicalDevice(physicalDevice).getProperties();
    properties.vendorID = vkProperties.vendorID;
    // Passed on as the raw number; how it is packed differs between vendors, so the usual Vulkan
    // version macros may not decode it.
    properties.driverVersion = vkProperties.driverVersion;
    properties.deviceName = Name(vkProperties.deviceName);
    return true;
}

} // namespace Tovin
