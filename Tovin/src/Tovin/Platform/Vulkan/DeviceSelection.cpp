/*
 * Makes the choices of Vulkan start-up from values the caller passes in: whether the API version
 * will do, which physical device and queue families to use, how the swap chain settings give way
 * to the surface, and which features to enable. The functions share no mutable state; answers come
 * back as return values, out parameters or edits to the passed specification. ChoosePhysicalDevice
 * runs FindQueueFamilies on the candidates it examines, so a change to the queue rules also
 * changes which devices qualify. SelectDeviceFeatures walks constant tables with one template, so
 * a feature is added by adding a table row.
 */
#include "Tovin/Platform/Vulkan/DeviceSelection.h"

#include <algorithm>
#include <cctype>

#include <vulkan/vulkan.hpp>

#include "Tovin/Core/Log.h"
#include "Tovin/RHI/Vulkan/VulkanContext.h"

namespace Tovin::VulkanSelection {

std::string ResultName(VkResult result)
{
    // Vulkan-Hpp names the value in camel case ("ErrorFeatureNotPresent"); the C enumerator splits the
    // words with underscores and keeps vendor suffixes together.
    std::string camel = vk::to_string(vk::Result(result));
    // Vulkan-Hpp answers a value it does not know with text starting with "invalid"; the number is
    // kept instead, so the log still identifies the result.
    if (camel.rfind("invalid", 0) == 0)
        return "VK_RESULT_" + std::to_string(int(result));
    std::string name = "VK_";
    for (size_t i = 0; i < camel.size(); i++) {
        char c = camel[i];
        // An underscore goes in only where a capital follows a small letter or a digit.
        // "ErrorOutOfDateKHR" thus becomes VK_ERROR_OUT_OF_DATE_KHR, with the suffix left whole.
        // The uint8_t casts matter because the cctype functions are undefined for negative char
        // values.
        if (i > 0 && std::isupper(uint8_t(c)) && (std::islower(uint8_t(camel[i - 1])) || std::isdigit(uint8_t(camel[i - 1]))))
            name += '_';
        name += char(std::toupper(uint8_t(c)));
    }
    return name;
}

// Returns the reason for refusing the version, or an empty string when both checks pass.
std::string CheckInstanceVersion(uint32_t version)
{
    if (version < VK_API_VERSION_1_3)
        return fmt::format("The Vulkan API version supported on the system ({}.{}.{}) is too low, at least {}.{}.{} is required.",
                           VK_API_VERSION_MAJOR(version), VK_API_VERSION_MINOR(version), VK_API_VERSION_PATCH(version), 1, 3, 0);
    // The variant sits in the top bits of the packed number, so a nonzero one makes the version
    // compare as large and pass the minimum check above. It needs this test of its own.
    if (VK_API_VERSION_VARIANT(version) != 0)
        return fmt::format("The Vulkan API supported on the system uses an unexpected variant: {}.", VK_API_VERSION_VARIANT(version));
    return {};
}

// Fills each role with the first family that fits and returns whether the roles the specification
// needs are all filled. Families 0 (graphics, compute, transfer), 1 (compute, transfer) and 2
// (transfer) give graphics 0, compute 1 and transfer 2. The indices are written even when the
// result is false.
bool FindQueueFamilies(const std::vector<QueueFamily>& families, const DeviceSpecification& specification,
                       QueueFamilyIndices& indices)
{
    // Clears results of an earlier call; the tests below take a negative index to mean "not found
    // yet".
    indices = QueueFamilyIndices();
    for (size_t i = 0; i < families.size(); i++) {
        const QueueFamily& family = families[i];
        if (family.queueCount == 0)
            continue;
        const bool graphics = family.flags & VK_QUEUE_GRAPHICS_BIT;
        const bool compute = family.flags & VK_QUEUE_COMPUTE_BIT;
        const bool transfer = family.flags & VK_QUEUE_TRANSFER_BIT;
        if (indices.graphics < 0 && graphics)
            indices.graphics = int32_t(i);
        // Compute counts only in a family without graphics, and transfer only in one with neither,
        // so these two never share a family with graphics or each other.
        if (indices.compute < 0 && compute && !graphics)
            indices.compute = int32_t(i);
        if (indices.transfer < 0 && transfer && !compute && !graphics)
            indices.transfer = int32_t(i);
        // Presentation is looked up independently: it may land on the graphics family or on a
        // different one.
        if (indices.present < 0 && family.canPresent)
            indices.present = int32_t(i);
    }
    // Compute and transfer families are recorded whenever they exist but are demanded only on
    // request. A device with a single do-everything family passes by default and fails once
    // computeQueue or copyQueue is set.
    return indices.graphics >= 0 && (indices.present >= 0 || specification.headless) &&
           (indices.compute >= 0 || !specification.computeQueue) && (indices.transfer >= 0 || !specification.copyQueue);
}

// Returns an index into devices, or -1 after logging why nothing fits. The first suitable discrete
// GPU wins, then the first suitable device of another type: with an integrated GPU at 0 and
// discrete ones at 1 and 2, all suitable, the answer is 1.
int32_t ChoosePhysicalDevice(const std::vector<PhysicalDeviceCandidate>& devices,
                             const std::unordered_set<std::string>& requiredExtensions,
                             const DeviceSpecification& specification)
{
    size_t first = 0;
    size_t end = devices.size();
    // An explicit index narrows the search to that one device. It must still pass the checks
    // below, and no other device is tried in its place.
    if (specification.physicalDeviceIndex >= 0) {
        if (size_t(specification.physicalDeviceIndex) >= devices.size()) {
            TV_CORE_ERROR("The specified Vulkan physical device {} does not exist.", specification.physicalDeviceIndex);
            return -1;
        }
        first = size_t(specification.physicalDeviceIndex);
        end = first + 1;
    }

    // Collected during the search but logged only if no device qualifies.
    std::string report = "Cannot find a Vulkan device that supports all the required extensions and properties.";
    int32_t discrete = -1;
    int32_t other = -1;
    for (size_t i = first; i < end; i++) {
        const PhysicalDeviceCandidate& device = devices[i];
        report += "\n" + device.name + ":";
        bool suitable = true;
        std::vector<std::string> missing;
        for (const std::string& name : requiredExtensions)
            if (!device.extensions.contains(name))
                missing.push_back(name);
        // The set has no defined iteration order; sorting keeps the report the same from run to
        // run.
        std::sort(missing.begin(), missing.end());
        for (const std::string& name : missing) {
            report += "\n  - missing " + name;
            suitable = false;
        }
        if (!device.samplerAnisotropy) {
            report += "\n  - does not support samplerAnisotropy";
            suitable = false;
        }
        if (!device.textureCompressionBC) {
            report += "\n  - does not support textureCompressionBC";
            suitable = false;
        }
        QueueFamilyIndices indices;
        // Runs even when the device has already failed, so the report lists its queue problem
        // along with the others.
        if (!FindQueueFamilies(device.queueFamilies, specification, indices)) {
            report += "\n  - does not support the necessary queue types";
            continue;
        }
        if (!suitable)
            continue;
        // The reference selects which slot to fill, and a filled slot is kept, so the earlier
        // device wins within each group.
        int32_t& list = device.type == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU ? discrete : other;
        if (list < 0)
            list = int32_t(i);
    }
    if (discrete >= 0)
        return discrete;
    if (other >= 0)
        return other;
    TV_CORE_ERROR("{}", report);
    return -1;
}

namespace {

struct FormatPair {
    VkFormat vulkan;
    rhi::Format format;
};
// The only formats the surface check may switch to. Each Vulkan format appears once, so a lookup
// has at most one match and the row order does not matter.
constexpr FormatPair kFallbackFormats[] = {
    { VK_FORMAT_R8G8B8A8_UNORM, rhi::Format::RGBA8_UNORM },
    { VK_FORMAT_R8G8B8A8_SRGB, rhi::Format::SRGBA8_UNORM },
    { VK_FORMAT_B8G8R8A8_UNORM, rhi::Format::BGRA8_UNORM },
    { VK_FORMAT_B8G8R8A8_SRGB, rhi::Format::SBGRA8_UNORM },
};

} // namespace

// Edits the specification in place to match the surface and returns false when the format or
// presentation cannot be satisfied. Adjustments made before a failure stay in the specification.
bool FitSurfaceCapabilities(DeviceSpecification& spec, const SurfaceInfo& surface)
{
    const VkSurfaceCapabilitiesKHR& caps = surface.capabilities;

    const uint32_t requestedImages = std::max(spec.swapChainImageCount, 1u);
    uint32_t images = std::max(requestedImages, caps.minImageCount);
    // Vulkan uses a maximum of 0 for "no upper limit", so taking the minimum with it would wrongly
    // give zero images. A request for 3 with limits 4..8 becomes 4; with limits 1..2 it becomes 2.
    if (caps.maxImageCount != 0)
        images = std::min(images, caps.maxImageCount);
    if (images != requestedImages)
        TV_CORE_WARN("[Renderer] Clamping swap chain image count from {} to {} to satisfy surface limits [{}..{}]",
                     requestedImages, images, caps.minImageCount, caps.maxImageCount);
    spec.swapChainImageCount = images;

    const uint32_t requestedFrames = std::max(spec.maxFramesInFlight, 1u);
    // Uses the image count settled above, so that step must come first: 2 requested frames with 1
    // image become 1.
    const uint32_t frames = std::min(requestedFrames, images);
    if (frames != requestedFrames)
        TV_CORE_WARN("[Renderer] Clamping maxFramesInFlight from {} to {} based on swapchain image count", requestedFrames, frames);
    spec.maxFramesInFlight = frames;

    uint32_t width = spec.backBufferWidth;
    uint32_t height = spec.backBufferHeight;
    // This special extent means the surface takes its size from the swap chain, so the requested
    // size is kept within the limits. Otherwise the surface dictates the size and the request is
    // dropped.
    if (caps.currentExtent.width == 0xFFFFFFFFu) {
        auto fit = [](uint32_t value, uint32_t minimum, uint32_t maximum) {
            return value > maximum ? maximum : value < minimum ? minimum : value;
        };
        width = fit(width, caps.minImageExtent.width, caps.maxImageExtent.width);
        height = fit(height, caps.minImageExtent.height, caps.maxImageExtent.height);
    } else {
        width = caps.currentExtent.width;
        height = caps.currentExtent.height;
    }
    if (width != spec.backBufferWidth || height != spec.backBufferHeight) {
        TV_CORE_WARN("[Renderer] Clamping back buffer size from {}x{} to {}x{} based on surface limits", spec.backBufferWidth,
                     spec.backBufferHeight, width, height);
        spec.backBufferWidth = width;
        spec.backBufferHeight = height;
    }

    const VkFormat wanted = rhi::vulkan::ToVkFormat(spec.swapChainFormat);
    // A lone undefined entry is the surface's way of saying that it has no preferred format, so
    // the requested one is kept.
    const bool anyFormat = surface.formats.size() == 1 && surface.formats[0].format == VK_FORMAT_UNDEFINED;
    const bool listed = std::any_of(surface.formats.begin(), surface.formats.end(),
                                    [&](const VkSurfaceFormatKHR& format) { return format.format == wanted; });
    if (!anyFormat && !listed) {
        const FormatPair* fallback = nullptr;
        // The surface's own order decides: the first listed format that also appears in the
        // fallback table is taken.
        for (const VkSurfaceFormatKHR& format : surface.formats) {
            for (const FormatPair& pair : kFallbackFormats)
                if (pair.vulkan == format.format)
                    fallback = &pair;
            if (fallback)
                break;
        }
        if (!fallback) {
            TV_CORE_ERROR("[Renderer] Surface does not support the requested swap chain format and no compatible fallback is available");
            return false;
        }
        TV_CORE_WARN("[Renderer] Requested swap chain format is not supported by the surface. Falling back to a supported format");
        spec.swapChainFormat = fallback->format;
    }

    // Only a request without vsync depends on the immediate mode; with vsync already on, the mode
    // list is not consulted.
    if (!spec.vsync && std::find(surface.presentModes.begin(), surface.presentModes.end(), VK_PRESENT_MODE_IMMEDIATE_KHR) ==
                           surface.presentModes.end()) {
        TV_CORE_WARN("[Renderer] Immediate present mode is not supported; enabling vsync");
        spec.vsync = true;
    }

    if (!surface.presentSupported) {
        TV_CORE_ERROR("[Renderer] Selected queue family cannot present to the current surface");
        return false;
    }
    return true;
}

namespace {

// One row of a feature table. The member pointer lets the same row read the flag from the reported
// structure and write it to the enabled one.
template <typename S>
struct Feature {
    const char* name;
    VkBool32 S::*member;
    bool required; // false: enabled when the device reports it, never named as missing
};

constexpr Feature<VkPhysicalDeviceFeatures> kCoreFeatures[] = {
    { "imageCubeArray", &VkPhysicalDeviceFeatures::imageCubeArray, true },
    { "independentBlend", &VkPhysicalDeviceFeatures::independentBlend, true },
    { "geometryShader", &VkPhysicalDeviceFeatures::geometryShader, true },
    { "tessellationShader", &VkPhysicalDeviceFeatures::tessellationShader, true },
    { "dualSrcBlend", &VkPhysicalDeviceFeatures::dualSrcBlend, true },
    { "fillModeNonSolid", &VkPhysicalDeviceFeatures::fillModeNonSolid, true },
    { "wideLines", &VkPhysicalDeviceFeatures::wideLines, true },
    { "samplerAnisotropy", &VkPhysicalDeviceFeatures::samplerAnisotropy, true },
    { "textureCompressionBC", &VkPhysicalDeviceFeatures::textureCompressionBC, true },
    { "pipelineStatisticsQuery", &VkPhysicalDeviceFeatures::pipelineStatisticsQuery, true },
    { "shaderImageGatherExtended", &VkPhysicalDeviceFeatures::shaderImageGatherExtended, true },
    { "shaderInt16", &VkPhysicalDeviceFeatures::shaderInt16, true },
};
constexpr Feature<VkPhysicalDeviceVulkan11Features> kVulkan11Features[] = {
    { "storageBuffer16BitAccess", &VkPhysicalDeviceVulkan11Features::storageBuffer16BitAccess, true },
};
constexpr Feature<VkPhysicalDeviceVulkan12Features> kVulkan12Features[] = {
    { "descriptorIndexing", &VkPhysicalDeviceVulkan12Features::descriptorIndexing, true },
    { "shaderSampledImageArrayNonUniformIndexing", &VkPhysicalDeviceVulkan12Features::shaderSampledImageArrayNonUniformIndexing, true },
    { "descriptorBindingPartiallyBound", &VkPhysicalDeviceVulkan12Features::descriptorBindingPartiallyBound, true },
    { "descriptorBindingVariableDescriptorCount", &VkPhysicalDeviceVulkan12Features::descriptorBindingVariableDescriptorCount, true },
    { "runtimeDescriptorArray", &VkPhysicalDeviceVulkan12Features::runtimeDescriptorArray, true },
    { "timelineSemaphore", &VkPhysicalDeviceVulkan12Features::timelineSemaphore, true },
    { "bufferDeviceAddress", &VkPhysicalDeviceVulkan12Features::bufferDeviceAddress, false },
    // Minimum and maximum sampler reductions need it.
    { "samplerFilterMinmax", &VkPhysicalDeviceVulkan12Features::samplerFilterMinmax, false },
    // Timer queries reset their pools from the host.
    { "hostQueryReset", &VkPhysicalDeviceVulkan12Features::hostQueryReset, false },
};
// Nothing here is required, so a device lacking these features adds no names to the missing list.
constexpr Feature<VkPhysicalDeviceVulkan13Features> kVulkan13Features[] = {
    { "synchronization2", &VkPhysicalDeviceVulkan13Features::synchronization2, false },
    { "dynamicRendering", &VkPhysicalDeviceVulkan13Features::dynamicRendering, false },
    { "maintenance4", &VkPhysicalDeviceVulkan13Features::maintenance4, false },
};

// Writes only the fields named in the table; everything else in enabled, including any structure
// chain pointers, keeps the caller's value.
template <typename S, size_t N>
void Select(const Feature<S> (&table)[N], const S& reported, S& enabled, bool onlyReported, std::vector<std::string>& missing)
{
    for (const Feature<S>& feature : table) {
        const bool has = reported.*feature.member;
        // A required feature is switched on even if unreported, unless onlyReported is set. With
        // wideLines unsupported, enabled gets VK_TRUE when onlyReported is false and VK_FALSE when
        // it is true; the name is listed as missing in both cases.
        if (feature.required && !onlyReported)
            enabled.*feature.member = VK_TRUE;
        else
            enabled.*feature.member = has ? VK_TRUE : VK_FALSE;
        if (feature.required && !has)
            missing.push_back(feature.name);
    }
}

} // namespace

// Returns the required features the device does not report, in table order; an empty list means
// none is lacking. The caller decides what a missing feature leads to.
std::vector<std::string> SelectDeviceFeatures(const DeviceFeatures& reported, bool onlyReported, DeviceFeatures& enabled)
{
    std::vector<std::string> missing;
    Select(kCoreFeatures, reported.core, enabled.core, onlyReported, missing);
    Select(kVulkan11Features, reported.vulkan11, enabled.vulkan11, onlyReported, missing);
    Select(kVulkan12Features, reported.vulkan12, enabled.vulkan12, onlyReported, missing);
    Select(kVulkan13Features, reported.vulkan13, enabled.vulkan13, onlyReported, missing);
    return missing;
}

} // namespace Tovin::VulkanSelection
