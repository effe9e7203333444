/*
 * Holds the shared Vulkan services of one device: turning call results into reports, tracking
 * progress on the timeline semaphore, counting device memory, and translating formats and resource
 * states. Submissions are numbered from 1, so a value compared with CompletedValue or passed to
 * WaitFor tells whether that work is done. Once Check sees a lost device it sets the shared lost
 * flag, and from then on waits return at once and submitted work counts as complete. The
 * translation functions at the end keep no state.
 */
#include "Tovin/RHI/Vulkan/VulkanContext.h"

#include <vulkan/vulkan.hpp>

namespace rhi::vulkan {

namespace {
auto& Vk() { return VULKAN_HPP_DEFAULT_DISPATCHER; }
} // namespace

// VK_TIMEOUT passes as success because it is a status and not a failure. The other positive codes
// are not singled out, so a call that can return VK_INCOMPLETE, for example, would be reported as
// an error here.
bool Context::Check(VkResult result, const char* call)
{
    if (result == VK_SUCCESS || result == VK_TIMEOUT)
        return true;
    if (result == VK_ERROR_DEVICE_LOST) {
        // exchange returns the previous value, so when several threads meet the loss together just
        // one of them sends the Fatal message.
        if (!lost.exchange(true))
            Report(callback, MessageSeverity::Fatal, "{}: the Vulkan device was lost", call);
        return false;
    }
    Report(callback, MessageSeverity::Error, "{} failed: {}", call, vk::to_string(vk::Result(result)));
    return false;
}

// After a loss the semaphore may never reach its last value. Returning lastSubmitted lets polling,
// garbage collection and upload chunk reuse move on instead of holding their resources forever.
uint64_t Context::CompletedValue()
{
    if (lost)
        return lastSubmitted.load();
    uint64_t value = 0;
    Vk().vkGetSemaphoreCounterValue(device, timeline, &value);
    return value;
}

void Context::WaitFor(uint64_t value)
{
    // Value 0 stands for "nothing submitted", so there is nothing to wait for.
    if (lost || value == 0)
        return;
    VkSemaphoreWaitInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    info.semaphoreCount = 1;
    info.pSemaphores = &timeline;
    info.pValues = &value;
    // The override can inject a result. A value other than VK_SUCCESS skips the real wait and goes
    // to Check, while VK_SUCCESS lets the real call run.
    VkResult result = queueResultOverride ? VkResult(queueResultOverride("vkWaitSemaphores")) : VK_SUCCESS;
    // There is no time limit, so the value has to belong to work that was really submitted; a
    // number that is never signalled would block here.
    if (result == VK_SUCCESS)
        result = Vk().vkWaitSemaphores(device, &info, UINT64_MAX);
    Check(result, "vkWaitSemaphores");
}

// Takes the first memory type that the resource accepts and that has all the requested flags. With
// memoryTypeBits 0b0110 and host-visible, coherent memory wanted, type 0 is skipped by the mask,
// type 1 is skipped if it is only device-local, and type 2 is taken if it has both flags.
VkDeviceMemory Context::Allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags flags, MemoryKind kind)
{
    uint32_t type = UINT32_MAX;
    for (uint32_t i = 0; i < memory.memoryTypeCount && type == UINT32_MAX; ++i)
        if ((requirements.memoryTypeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & flags) == flags)
            type = i;
    if (type == UINT32_MAX) {
        // A missing memory type ends in a null handle, just as a failed allocation does, so
        // callers have one result to test.
        Report(callback, MessageSeverity::Error, "vkAllocateMemory: no memory type with flags 0x{:x}", flags);
        return VK_NULL_HANDLE;
    }
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = requirements.size;
    info.memoryTypeIndex = type;
    VkDeviceMemory result = VK_NULL_HANDLE;
    if (!Check(Vk().vkAllocateMemory(device, &info, nullptr, &result), "vkAllocateMemory"))
        return VK_NULL_HANDLE;
    // Counted only after success. Free subtracts what it is told, so it needs the same size and
    // kind that were passed here or the statistics drift.
    bytes[int(kind)] += requirements.size;
    counts[int(kind)] += 1;
    return result;
}

void Context::Free(VkDeviceMemory handle, VkDeviceSize size, MemoryKind kind)
{
    // A null handle was never counted, so it must leave the counters alone.
    if (!handle)
        return;
    Vk().vkFreeMemory(device, handle, nullptr);
    bytes[int(kind)] -= size;
    counts[int(kind)] -= 1;
}

VkFormat ToVkFormat(Format format)
{
    switch (format) {
    case Format::UNKNOWN: return VK_FORMAT_UNDEFINED;
    case Format::R8_UINT: return VK_FORMAT_R8_UINT;
    case Format::R8_UNORM: return VK_FORMAT_R8_UNORM;
    case Format::RG8_UNORM: return VK_FORMAT_R8G8_UNORM;
    case Format::R16_UINT: return VK_FORMAT_R16_UINT;
    case Format::R16_FLOAT: return VK_FORMAT_R16_SFLOAT;
    case Format::RGBA8_UINT: return VK_FORMAT_R8G8B8A8_UINT;
    case Format::RGBA8_UNORM: return VK_FORMAT_R8G8B8A8_UNORM;
    case Format::RGBA8_SNORM: return VK_FORMAT_R8G8B8A8_SNORM;
    case Format::BGRA8_UNORM: return VK_FORMAT_B8G8R8A8_UNORM;
    case Format::SRGBA8_UNORM: return VK_FORMAT_R8G8B8A8_SRGB;
    case Format::SBGRA8_UNORM: return VK_FORMAT_B8G8R8A8_SRGB;
    case Format::R32_UINT: return VK_FORMAT_R32_UINT;
    case Format::R32_SINT: return VK_FORMAT_R32_SINT;
    case Format::R32_FLOAT: return VK_FORMAT_R32_SFLOAT;
    case Format::RG16_FLOAT: return VK_FORMAT_R16G16_SFLOAT;
    case Format::RG32_UINT: return VK_FORMAT_R32G32_UINT;
    case Format::RG32_SINT: return VK_FORMAT_R32G32_SINT;
    case Format::RG32_FLOAT: return VK_FORMAT_R32G32_SFLOAT;
    case Format::RGBA16_SNORM: return VK_FORMAT_R16G16B16A16_SNORM;
    case Format::RGBA16_FLOAT: return VK_FORMAT_R16G16B16A16_SFLOAT;
    // Vulkan names packed formats from the highest bits down, so B10G11R11 is the layout with red
    // in the lowest bits.
    case Format::R11G11B10_FLOAT: return VK_FORMAT_B10G11R11_UFLOAT_PACK32;
    case Format::RGB32_SINT: return VK_FORMAT_R32G32B32_SINT;
    case Format::RGB32_FLOAT: return VK_FORMAT_R32G32B32_SFLOAT;
    case Format::RGBA32_UINT: return VK_FORMAT_R32G32B32A32_UINT;
    case Format::RGBA32_SINT: return VK_FORMAT_R32G32B32A32_SINT;
    case Format::RGBA32_FLOAT: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case Format::D16: return VK_FORMAT_D16_UNORM;
    case Format::D24S8: return VK_FORMAT_D24_UNORM_S8_UINT;
    case Format::D32: return VK_FORMAT_D32_SFLOAT;
    case Format::D32S8: return VK_FORMAT_D32_SFLOAT_S8_UINT;
    }
    // Reached by values outside the listed enumerators. With no default label above, compilers can
    // warn when a new format lacks a case.
    return VK_FORMAT_UNDEFINED;
}

VkImageAspectFlags AspectOf(Format format)
{
    const FormatInfo& info = GetFormatInfo(format);
    if (!info.hasDepth)
        return VK_IMAGE_ASPECT_COLOR_BIT;
    // D24S8 gives depth and stencil, D32 gives depth alone.
    return VK_IMAGE_ASPECT_DEPTH_BIT | (info.hasStencil ? VK_IMAGE_ASPECT_STENCIL_BIT : 0);
}

// Gives one side of a barrier: the stages and accesses to synchronise with and the layout the
// image has in that state.
StateInfo GetStateInfo(ResourceStates state, bool depthFormat)
{
    const VkPipelineStageFlags2 shaders = VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT |
                                          VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT;
    switch (state) {
    case ResourceStates::Unknown:
        // As an old layout, UNDEFINED allows the driver to discard the contents, so a texture
        // whose data matters must not be transitioned from this state.
        return {VK_PIPELINE_STAGE_2_NONE, VK_ACCESS_2_NONE, VK_IMAGE_LAYOUT_UNDEFINED};
    case ResourceStates::ShaderResource:
        return {shaders, VK_ACCESS_2_SHADER_READ_BIT,
                depthFormat ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    case ResourceStates::UnorderedAccess:
        return {shaders, VK_ACCESS_2_SHADER_READ_BIT | VK_ACCESS_2_SHADER_WRITE_BIT, VK_IMAGE_LAYOUT_GENERAL};
    case ResourceStates::RenderTarget:
        return {VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
                VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    case ResourceStates::DepthWrite:
        return {VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT,
                VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    case ResourceStates::DepthRead:
        // The shader stages are included so that a depth texture can be tested against and sampled
        // at once. The layout equals that of ShaderResource for depth formats.
        return {VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT | shaders,
                VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_2_SHADER_READ_BIT,
                VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL};
    case ResourceStates::CopyDest:
        return {VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL};
    case ResourceStates::CopySource:
        return {VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_READ_BIT, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL};
    case ResourceStates::Present:
        // Presentation is synchronised by semaphores, so the barrier needs no stage or access,
        // just the layout change.
        return {VK_PIPELINE_STAGE_2_NONE, VK_ACCESS_2_NONE, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR};
    case ResourceStates::VertexBuffer:
        // Buffer barriers carry no layout; GENERAL merely fills the field for this and the other
        // buffer states.
        return {VK_PIPELINE_STAGE_2_VERTEX_ATTRIBUTE_INPUT_BIT, VK_ACCESS_2_VERTEX_ATTRIBUTE_READ_BIT, VK_IMAGE_LAYOUT_GENERAL};
    case ResourceStates::IndexBuffer:
        return {VK_PIPELINE_STAGE_2_INDEX_INPUT_BIT, VK_ACCESS_2_INDEX_READ_BIT, VK_IMAGE_LAYOUT_GENERAL};
    case ResourceStates::ConstantBuffer:
        return {shaders, VK_ACCESS_2_UNIFORM_READ_BIT, VK_IMAGE_LAYOUT_GENERAL};
    case ResourceStates::IndirectArgument:
        return {VK_PIPELINE_STAGE_2_DRAW_INDIRECT_BIT, VK_ACCESS_2_INDIRECT_COMMAND_READ_BIT, VK_IMAGE_LAYOUT_GENERAL};
    default:
        // States without a case get the widest synchronisation, which costs speed but covers every
        // stage.
        return {VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT,
                VK_IMAGE_LAYOUT_GENERAL};
    }
}

} // namespace rhi::vulkan
