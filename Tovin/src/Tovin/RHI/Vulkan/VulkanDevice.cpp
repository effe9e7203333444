/*
 * Creates the Vulkan objects behind the device interface, submits recorded command lists and
 * releases resources once the GPU has finished with them. Creation functions first check the
 * description, then make the Vulkan object inside a reference-counted wrapper, and return null on
 * failure. Each successful executeCommandLists call takes the next timeline value, and queries,
 * upload chunks and in-flight references store that value to learn when their work is done.
 * runGarbageCollection compares the stored values with the completed one and drops the finished
 * references. m_Mutex guards the pending semaphores, the free chunks and the in-flight list, while
 * the context's queueMutex keeps submissions in order.
 */
#include "Tovin/RHI/Vulkan/VulkanDeviceImpl.h"

#include <algorithm>
#include <cstring>

#include <vulkan/vulkan.hpp>

#include "Tovin/RHI/Vulkan/SamplerAnisotropy.h"
#include "Tovin/RHI/Vulkan/VulkanCommandList.h"

namespace rhi::vulkan {

namespace {

auto& Vk() { return VULKAN_HPP_DEFAULT_DISPATCHER; }

// 65536 bytes. Chunks of exactly this size are pooled after a submission; larger ones are made for
// a single request.
constexpr uint64_t kUploadChunkSize = 64 * 1024;

VkSamplerAddressMode ToVk(SamplerAddressMode mode)
{
    switch (mode) {
    case SamplerAddressMode::Wrap: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case SamplerAddressMode::Border: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    case SamplerAddressMode::Mirror: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case SamplerAddressMode::MirrorOnce: return VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE;
    // Clamp and modes without a case of their own end here.
    default: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    }
}

// Both the layout and the set creation use this mapping, so the descriptor types of a set match
// those of its layout by construction.
VkDescriptorType DescriptorType(ResourceType type)
{
    switch (type) {
    case ResourceType::Texture_SRV: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case ResourceType::Texture_UAV: return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    case ResourceType::ConstantBuffer:
    case ResourceType::VolatileConstantBuffer: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case ResourceType::Sampler: return VK_DESCRIPTOR_TYPE_SAMPLER;
    // Whatever is not a texture, constant buffer or sampler becomes a storage buffer. Callers
    // filter out PushConstants before they get here, since those need no descriptor.
    default: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    }
}

// The result has to agree with the layout GetStateInfo gives for the matching state, because the
// barriers put the image into that one. Storage access needs GENERAL; sampled depth formats use
// the read-only depth layout.
VkImageLayout DescriptorLayout(ResourceType type, Format format)
{
    if (type == ResourceType::Texture_UAV)
        return VK_IMAGE_LAYOUT_GENERAL;
    return GetFormatInfo(format).hasDepth ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL
                                          : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
}

std::string Name(const std::string& debugName) { return DescribeName(debugName); }

} // namespace

// The instance, the device and the queue stay the caller's: the destructor of Device destroys just
// what Init created. They therefore have to outlive the device and the objects made from it. A
// family index of 0 is valid, so only negative ones are refused.
DeviceHandle CreateDevice(const DeviceDesc& desc)
{
    if (!desc.instance || !desc.physicalDevice || !desc.device || !desc.graphicsQueue || desc.graphicsQueueIndex < 0) {
        Report(desc.errorCB, MessageSeverity::Error, "CreateDevice: the instance, devices and graphics queue are needed");
        return nullptr;
    }
    // Shared ownership lets textures, buffers and other wrappers keep the context while they
    // exist, even after the Device object is gone.
    auto context = std::make_shared<Context>();
    context->callback = desc.errorCB;
    context->instance = static_cast<VkInstance>(desc.instance);
    context->physicalDevice = static_cast<VkPhysicalDevice>(desc.physicalDevice);
    context->device = static_cast<VkDevice>(desc.device);
    context->queue = static_cast<VkQueue>(desc.graphicsQueue);
    context->queueFamily = uint32_t(desc.graphicsQueueIndex);
    context->queueResultOverride = desc.queueResultOverride;
    auto device = MakeRef<Device>(context);
    if (!device->Init())
        return nullptr;
    // The new handle takes its reference before the local one is released, so the device survives
    // the return.
    return DeviceHandle(device.Get());
}

bool IsDeviceLost(IDevice* device)
{
    // A null device counts as not lost. The cast requires a device of this backend.
    return device && static_cast<Device*>(device)->GetContext().lost;
}

bool Device::Init()
{
    Context& c = *m_Context;
    Vk().vkGetPhysicalDeviceProperties(c.physicalDevice, &c.properties);
    Vk().vkGetPhysicalDeviceMemoryProperties(c.physicalDevice, &c.memory);
    VkPhysicalDeviceVulkan12Features features12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &features12};
    Vk().vkGetPhysicalDeviceFeatures2(c.physicalDevice, &features);
    c.limits.maxPushConstantsSize = c.properties.limits.maxPushConstantsSize;
    // Capped at 8: a device offering 32 sets is treated as offering 8, and one offering 4 keeps 4.
    c.limits.maxBoundDescriptorSets = std::min(c.properties.limits.maxBoundDescriptorSets, 8u);
    c.limits.samplerFilterMinmax = features12.samplerFilterMinmax;
    c.limits.maxImageDimension2D = c.properties.limits.maxImageDimension2D;
    c.wideLines = features.features.wideLines;
    if (c.properties.apiVersion < VK_API_VERSION_1_3) {
        Report(c.callback, MessageSeverity::Error, "CreateDevice: device '{}' offers Vulkan {}.{}, 1.3 is needed",
               c.properties.deviceName, VK_API_VERSION_MAJOR(c.properties.apiVersion),
               VK_API_VERSION_MINOR(c.properties.apiVersion));
        return false;
    }

    // The zero-initialised struct starts the timeline at 0, which matches lastSubmitted. The first
    // submission then signals 1, and 0 stays free to mean "none".
    VkSemaphoreTypeCreateInfo timelineType{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
    timelineType.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, &timelineType};
    if (!c.Check(Vk().vkCreateSemaphore(c.device, &semaphore, nullptr, &c.timeline), "vkCreateSemaphore"))
        return false;
    // No bindings are set, so this makes a valid layout with nothing in it.
    VkDescriptorSetLayoutCreateInfo empty{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    if (!c.Check(Vk().vkCreateDescriptorSetLayout(c.device, &empty, nullptr, &c.emptySetLayout), "vkCreateDescriptorSetLayout"))
        return false;

    // The defaults: a 1x1 texture (sampled and storage, kept in the general layout), a sampler, 16 bytes.
    TextureDesc textureDesc;
    textureDesc.format = Format::RGBA8_UNORM;
    // Storage use permits the GENERAL layout together with a storage view, and that is how
    // createBindingSet binds this texture for both sampled and storage slots.
    textureDesc.isUAV = true;
    textureDesc.debugName = "RHI default texture";
    m_DefaultTexture = RefCountPtr<Texture>(static_cast<Texture*>(createTexture(textureDesc).Get()));
    m_DefaultSampler = RefCountPtr<Sampler>(static_cast<Sampler*>(createSampler(SamplerDesc()).Get()));
    // Usable as a storage and as a uniform buffer, so one buffer can fill every kind of empty
    // buffer slot.
    BufferDesc bufferDesc{.byteSize = 16, .debugName = "RHI default buffer", .canHaveUAVs = true, .isConstantBuffer = true};
    m_DefaultBuffer = RefCountPtr<Buffer>(static_cast<Buffer*>(createBuffer(bufferDesc).Get()));
    if (!m_DefaultTexture || !m_DefaultSampler || !m_DefaultBuffer)
        return false;
    // A descriptor may be read without the shader's author having bound anything, so the texture
    // needs defined contents and a known layout before the first set is used.
    CommandListHandle list = createCommandList({});
    list->open();
    list->clearTextureFloat(m_DefaultTexture, AllSubresourceSet, Color{});
    // UnorderedAccess maps to the GENERAL layout, the one createBindingSet writes for the default
    // texture. Leaving the texture in another state would make those descriptors wrong.
    list->setTextureState(m_DefaultTexture, AllSubresourceSet, ResourceStates::UnorderedAccess);
    list->close();
    ICommandList* lists[] = {list};
    waitForIdle();
    executeCommandLists(lists, 1, CommandQueue::Graphics);
    // Waiting first lets the collection that follows drop the references this one-time list held.
    waitForIdle();
    runGarbageCollection();
    return true;
}

Device::~Device()
{
    // The order matters. The GPU must be idle before anything is released, the defaults go before
    // the collection, and the collection still reads the timeline semaphore, so that is destroyed
    // last.
    waitForIdle();
    m_DefaultTexture = nullptr;
    m_DefaultSampler = nullptr;
    m_DefaultBuffer = nullptr;
    runGarbageCollection();
    m_FreeChunks.clear();
    Vk().vkDestroyDescriptorSetLayout(m_Context->device, m_Context->emptySetLayout, nullptr);
    Vk().vkDestroySemaphore(m_Context->device, m_Context->timeline, nullptr);
}

Object Device::getNativeObject(ObjectType type)
{
    switch (type) {
    case ObjectTypes::VK_Instance: return Object(m_Context->instance);
    case ObjectTypes::VK_PhysicalDevice: return Object(m_Context->physicalDevice);
    case ObjectTypes::VK_Device: return Object(m_Context->device);
    case ObjectTypes::VK_Queue: return Object(m_Context->queue);
    // An unsupported type gives an empty object and no report.
    default: return {};
    }
}

// Compares the usages a texture asks for with what the device offers for its format, and names the
// first one that is missing. A storage texture in a format without the storage feature, for
// example, is refused here with a readable message before vkCreateImage is tried.
bool Device::CheckFormatFeatures(const TextureDesc& desc, VkImageUsageFlags usage)
{
    VkFormatProperties properties{};
    Vk().vkGetPhysicalDeviceFormatProperties(m_Context->physicalDevice, ToVkFormat(desc.format), &properties);
    // Only the optimal tiling features count, since createTexture makes its images with that
    // tiling.
    const VkFormatFeatureFlags have = properties.optimalTilingFeatures;
    struct Need {
        VkImageUsageFlags usage;
        VkFormatFeatureFlags feature;
        const char* name;
    };
    const Need needs[] = {
        {VK_IMAGE_USAGE_SAMPLED_BIT, VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT, "sampled"},
        {VK_IMAGE_USAGE_STORAGE_BIT, VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT, "storage"},
        {VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT, VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT, "colour attachment"},
        {VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT, "depth attachment"},
        {VK_IMAGE_USAGE_TRANSFER_DST_BIT, VK_FORMAT_FEATURE_TRANSFER_DST_BIT, "transfer"},
    };
    for (const Need& need : needs) {
        // A usage that was not requested is skipped, so a missing feature does no harm unless the
        // texture needs it.
        if ((usage & need.usage) && !(have & need.feature)) {
            Report(m_Context->callback, MessageSeverity::Error,
                   "createTexture: format {} of texture {} has no {} feature on this device",
                   GetFormatInfo(desc.format).name, Name(desc.debugName), need.name);
            return false;
        }
    }
    return true;
}

// Builds the image in steps: usage flags from the description, a feature check, the image, its
// memory, the binding. The handles are stored in the wrapper as soon as they exist, so each early
// return leaves them with the object that is being released.
TextureHandle Device::createTexture(const TextureDesc& desc)
{
    if (!CheckTextureDesc(m_Context->callback, desc))
        return nullptr;
    const bool depth = GetFormatInfo(desc.format).hasDepth;
    // Copies in both directions are possible for every texture, whatever the description says.
    VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (desc.isShaderResource)
        usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (desc.isUAV)
        usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    if (desc.isRenderTarget)
        usage |= depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (!CheckFormatFeatures(desc, usage))
        return nullptr;

    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    // Cube views can be made only from images created with this flag.
    if (desc.dimension == TextureDimension::TextureCube || desc.dimension == TextureDimension::TextureCubeArray)
        info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    // Views of a typeless texture may use another format. The extended usage flag also lets the
    // image carry usages that only the view's format supports.
    if (desc.isTypeless)
        info.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT | VK_IMAGE_CREATE_EXTENDED_USAGE_BIT;
    const bool is3D = desc.dimension == TextureDimension::Texture3D;
    const bool is1D = desc.dimension == TextureDimension::Texture1D || desc.dimension == TextureDimension::Texture1DArray;
    info.imageType = is3D ? VK_IMAGE_TYPE_3D : is1D ? VK_IMAGE_TYPE_1D : VK_IMAGE_TYPE_2D;
    info.format = ToVkFormat(desc.format);
    // Depth and array size exclude each other: a 3D texture uses its depth with one layer, the
    // others use depth 1 with arraySize layers.
    info.extent = {desc.width, desc.height, is3D ? desc.depth : 1};
    info.mipLevels = desc.mipLevels;
    info.arrayLayers = is3D ? 1 : desc.arraySize;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;

    auto texture = MakeRef<Texture>(m_Context, desc);
    if (!m_Context->Check(Vk().vkCreateImage(m_Context->device, &info, nullptr, &texture->m_Image), "vkCreateImage"))
        return nullptr;
    VkMemoryRequirements requirements{};
    Vk().vkGetImageMemoryRequirements(m_Context->device, texture->m_Image, &requirements);
    texture->m_Memory = m_Context->Allocate(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, MemoryKind::Texture);
    texture->m_MemorySize = requirements.size;
    if (!texture->m_Memory ||
        !m_Context->Check(Vk().vkBindImageMemory(m_Context->device, texture->m_Image, texture->m_Memory, 0), "vkBindImageMemory"))
        return nullptr;
    // One state for each mip of each array slice, as barriers can address them separately. A cube
    // with 10 mips and 6 slices has 60 entries. Unknown matches the undefined initial layout.
    texture->m_States.assign(size_t(desc.mipLevels) * desc.arraySize, ResourceStates::Unknown);
    return TextureHandle(texture.Get());
}

// Wraps an image that was created elsewhere, such as one from a swapchain. No memory is allocated
// or counted for it.
TextureHandle Device::createHandleForNativeTexture(ObjectType type, Object native, const TextureDesc& desc)
{
    if (type != ObjectTypes::VK_Image || !native) {
        Report(m_Context->callback, MessageSeverity::Error, "createHandleForNativeTexture: texture {} has no VkImage",
               Name(desc.debugName));
        return nullptr;
    }
    if (!CheckTextureDesc(m_Context->callback, desc))
        return nullptr;
    auto texture = MakeRef<Texture>(m_Context, desc);
    // The handle arrives as an integer and is turned back into a VkImage; the type test above is
    // what makes this cast meaningful.
    texture->m_Image = reinterpret_cast<VkImage>(static_cast<uintptr_t>(native.integer));
    // Marks the image as belonging to the caller and not to this wrapper.
    texture->m_Owned = false;
    texture->m_States.assign(size_t(desc.mipLevels) * desc.arraySize, ResourceStates::Unknown);
    return TextureHandle(texture.Get());
}

// A staging texture is a plain buffer that holds all mips and slices in rows, as linear memory is
// simple to map and to copy from or to. It stays mapped after creation, so mapStagingTexture
// merely computes an address.
StagingTextureHandle Device::createStagingTexture(const TextureDesc& desc, CpuAccessMode access)
{
    if (!CheckTextureDesc(m_Context->callback, desc))
        return nullptr;
    auto staging = MakeRef<StagingTexture>(m_Context, desc);
    // The offset of the slice just past the last one is the total size of the buffer.
    const uint64_t size = staging->Offset(0, desc.arraySize);
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = size;
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    if (!m_Context->Check(Vk().vkCreateBuffer(m_Context->device, &info, nullptr, &staging->m_Buffer), "vkCreateBuffer"))
        return nullptr;
    VkMemoryRequirements requirements{};
    Vk().vkGetBufferMemoryRequirements(m_Context->device, staging->m_Buffer, &requirements);
    // Coherent memory makes explicit flushes and invalidations unnecessary.
    VkMemoryPropertyFlags flags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    // Reading uncached memory from the CPU is slow, so cached memory is preferred for readback.
    if (access == CpuAccessMode::Read)
        flags |= VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
    staging->m_Memory = m_Context->Allocate(requirements, flags, MemoryKind::Buffer);
    // Cached memory is a wish, not a need: the second attempt drops that flag and keeps the
    // visible and coherent ones.
    if (!staging->m_Memory)
        staging->m_Memory = m_Context->Allocate(requirements, flags & ~VK_MEMORY_PROPERTY_HOST_CACHED_BIT, MemoryKind::Buffer);
    staging->m_MemorySize = requirements.size;
    if (!staging->m_Memory ||
        !m_Context->Check(Vk().vkBindBufferMemory(m_Context->device, staging->m_Buffer, staging->m_Memory, 0), "vkBindBufferMemory") ||
        !m_Context->Check(Vk().vkMapMemory(m_Context->device, staging->m_Memory, 0, VK_WHOLE_SIZE, 0, &staging->m_Mapped), "vkMapMemory"))
        return nullptr;
    return StagingTextureHandle(staging.Get());
}

// Returns the address of one mip and slice in the permanent mapping. It does not wait for the GPU,
// so before reading back the caller has to know that the copy has completed, for instance through
// an event query.
void* Device::mapStagingTexture(IStagingTexture* texture, const TextureSlice& slice, CpuAccessMode, size_t* outRowPitch)
{
    if (!texture)
        return nullptr;
    auto* staging = static_cast<StagingTexture*>(texture);
    const TextureDesc& desc = staging->m_Desc;
    if (slice.mipLevel >= desc.mipLevels || slice.arraySlice >= desc.arraySize) {
        Report(m_Context->callback, MessageSeverity::Error, "mapStagingTexture: mip {} slice {} lies beyond staging texture {}",
               slice.mipLevel, slice.arraySlice, Name(desc.debugName));
        return nullptr;
    }
    // Rows are tightly packed: a mip 64 texels wide with 4 bytes each has a pitch of 256 bytes.
    if (outRowPitch)
        *outRowPitch = size_t(MipExtent(desc.width, slice.mipLevel)) * GetFormatInfo(desc.format).bytesPerBlock;
    return static_cast<uint8_t*>(staging->m_Mapped) + staging->Offset(slice.mipLevel, slice.arraySlice);
}

SamplerHandle Device::createSampler(const SamplerDesc& desc)
{
    if (!CheckSamplerDesc(m_Context->callback, desc, m_Context->limits))
        return nullptr;
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = desc.magFilter ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.minFilter = desc.minFilter ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.mipmapMode = desc.mipFilter ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = ToVk(desc.addressU);
    info.addressModeV = ToVk(desc.addressV);
    info.addressModeW = ToVk(desc.addressW);
    info.mipLodBias = desc.mipBias;
    // The device type and limit go in along with the description, so the same description can end
    // in different anisotropy on different devices.
    const SamplerAnisotropy anisotropy = ChooseSamplerAnisotropy(desc, m_Context->properties.deviceType,
                                                                 m_Context->properties.limits.maxSamplerAnisotropy);
    info.anisotropyEnable = anisotropy.Enable;
    info.maxAnisotropy = anisotropy.Max;
    info.compareEnable = desc.reductionType == SamplerReductionType::Comparison;
    // Has an effect only when compareEnable is set. Greater-or-equal passes when the reference
    // value is at least the stored depth.
    info.compareOp = VK_COMPARE_OP_GREATER_OR_EQUAL;
    info.maxLod = VK_LOD_CLAMP_NONE;
    // Only Vulkan's fixed border colours are used, so the requested one is rounded to white,
    // opaque black or transparent black. Grey 0.5, 0.5, 0.5 sums to exactly 1.5 and is not above
    // the limit; with alpha 1 it becomes opaque black.
    const bool white = desc.borderColor.r + desc.borderColor.g + desc.borderColor.b > 1.5f;
    info.borderColor = white ? VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE
                             : desc.borderColor.a > 0.5f ? VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK
                                                         : VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    // Declared at function level because info.pNext points at it until vkCreateSampler has run. It
    // is chained only for minimum and maximum reduction.
    VkSamplerReductionModeCreateInfo reduction{VK_STRUCTURE_TYPE_SAMPLER_REDUCTION_MODE_CREATE_INFO};
    if (desc.reductionType == SamplerReductionType::Minimum || desc.reductionType == SamplerReductionType::Maximum) {
        reduction.reductionMode = desc.reductionType == SamplerReductionType::Minimum ? VK_SAMPLER_REDUCTION_MODE_MIN
                                                                                      : VK_SAMPLER_REDUCTION_MODE_MAX;
        info.pNext = &reduction;
    }
    auto sampler = MakeRef<Sampler>(m_Context, desc);
    if (!m_Context->Check(Vk().vkCreateSampler(m_Context->device, &info, nullptr, &sampler->m_Sampler), "vkCreateSampler"))
        return nullptr;
    return SamplerHandle(sampler.Get());
}

// Buffers requested from outside count as Buffer in the statistics; upload chunks call
// CreateBuffer directly to be counted as Heap.
BufferHandle Device::createBuffer(const BufferDesc& desc) { return CreateBuffer(desc, MemoryKind::Buffer); }

BufferHandle Device::CreateBuffer(const BufferDesc& desc, MemoryKind kind)
{
    if (!CheckBufferDesc(m_Context->callback, desc))
        return nullptr;
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = desc.byteSize;
    // Storage and both copy directions are granted to every buffer, the remaining usages only on
    // request.
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    if (desc.isVertexBuffer)
        info.usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (desc.isIndexBuffer)
        info.usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (desc.isConstantBuffer || desc.isVolatile)
        info.usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    if (desc.isDrawIndirectArgs)
        info.usage |= VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;
    auto buffer = MakeRef<Buffer>(m_Context, desc);
    // Recorded together with the size because Context::Free needs the kind that was used for the
    // allocation.
    buffer->m_Kind = kind;
    if (!m_Context->Check(Vk().vkCreateBuffer(m_Context->device, &info, nullptr, &buffer->m_Buffer), "vkCreateBuffer"))
        return nullptr;
    VkMemoryRequirements requirements{};
    Vk().vkGetBufferMemoryRequirements(m_Context->device, buffer->m_Buffer, &requirements);
    // Buffers without CPU access go to device-local memory. The others get visible, coherent
    // memory and are mapped once, below, for as long as they live.
    const VkMemoryPropertyFlags flags = desc.cpuAccess == CpuAccessMode::None
                                            ? VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT
                                            : VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    buffer->m_Memory = m_Context->Allocate(requirements, flags, kind);
    buffer->m_MemorySize = requirements.size;
    if (!buffer->m_Memory ||
        !m_Context->Check(Vk().vkBindBufferMemory(m_Context->device, buffer->m_Buffer, buffer->m_Memory, 0), "vkBindBufferMemory"))
        return nullptr;
    if (desc.cpuAccess != CpuAccessMode::None &&
        !m_Context->Check(Vk().vkMapMemory(m_Context->device, buffer->m_Memory, 0, VK_WHOLE_SIZE, 0, &buffer->m_Mapped), "vkMapMemory"))
        return nullptr;
    buffer->m_State = desc.initialState;
    return BufferHandle(buffer.Get());
}

// Hands out the mapping made at creation. There is no wait and no renaming, so the caller must not
// overwrite bytes that the GPU is still reading.
void* Device::mapBuffer(IBuffer* buffer, CpuAccessMode access)
{
    if (!CheckMapBuffer(m_Context->callback, buffer, access))
        return nullptr;
    return static_cast<Buffer*>(buffer)->m_Mapped;
}

ShaderHandle Device::createShader(const ShaderDesc& desc, const void* binary, size_t binarySize)
{
    if (!CheckShaderCode(m_Context->callback, desc, binary, binarySize))
        return nullptr;
    auto shader = MakeRef<Shader>(m_Context, desc);
    // SPIR-V consists of 32-bit words, so 1024 bytes become 256 elements. The size has to be a
    // multiple of 4, because the division rounds down while the copy below uses the full byte
    // count.
    shader->m_Code.resize(binarySize / 4);
    std::memcpy(shader->m_Code.data(), binary, binarySize);
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = binarySize;
    info.pCode = shader->m_Code.data();
    if (!m_Context->Check(Vk().vkCreateShaderModule(m_Context->device, &info, nullptr, &shader->m_Module), "vkCreateShaderModule"))
        return nullptr;
    return ShaderHandle(shader.Get());
}

// No Vulkan object is made; the attributes are copied so that the caller's array may go away. The
// shader argument is not used.
InputLayoutHandle Device::createInputLayout(const VertexAttributeDesc* attributes, uint32_t count, IShader*)
{
    if (!CheckInputLayout(m_Context->callback, attributes, count))
        return nullptr;
    return MakeRef<InputLayout>(std::vector<VertexAttributeDesc>(attributes, attributes + count));
}

// Besides the descriptor set layout this works out the pool sizes, which createBindingSet later
// uses to build a pool that fits exactly one set.
BindingLayoutHandle Device::createBindingLayout(const BindingLayoutDesc& desc)
{
    if (!CheckBindingLayout(m_Context->callback, desc, m_Context->limits))
        return nullptr;
    auto layout = MakeRef<BindingLayout>(m_Context, desc);
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    // The visibility bits are passed on as Vulkan stage bits, so the values of that enumeration
    // have to match Vulkan's.
    const VkShaderStageFlags stages = VkShaderStageFlags(desc.visibility) & VK_SHADER_STAGE_ALL;
    for (const BindingLayoutItem& item : desc.bindings) {
        if (item.type == ResourceType::PushConstants)
            continue; // a push range of the pipeline layout, not a descriptor
        const VkDescriptorType type = DescriptorType(item.type);
        bindings.push_back({layout->BindingOf(item), type, item.size, stages, nullptr});
        // Sums descriptors by Vulkan type, not by item. Two Texture_SRV items with sizes 4 and 1
        // give one entry with 5 sampled images, and normal and volatile constant buffers share an
        // entry.
        auto pool = std::find_if(layout->m_PoolSizes.begin(), layout->m_PoolSizes.end(),
                                 [&](const VkDescriptorPoolSize& size) { return size.type == type; });
        if (pool == layout->m_PoolSizes.end())
            layout->m_PoolSizes.push_back({type, item.size});
        else
            pool->descriptorCount += item.size;
    }
    VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    info.bindingCount = uint32_t(bindings.size());
    info.pBindings = bindings.data();
    if (!m_Context->Check(Vk().vkCreateDescriptorSetLayout(m_Context->device, &info, nullptr, &layout->m_Layout),
                          "vkCreateDescriptorSetLayout"))
        return nullptr;
    return BindingLayoutHandle(layout.Get());
}

// Gives every set a pool of its own, so freeing a set never touches another one. The descriptors
// are written once here, and the set then holds references to what it was given.
BindingSetHandle Device::createBindingSet(const BindingSetDesc& desc, IBindingLayout* layoutInterface)
{
    if (!CheckBindingSet(m_Context->callback, desc, layoutInterface))
        return nullptr;
    auto* layout = static_cast<BindingLayout*>(layoutInterface);
    auto set = MakeRef<BindingSet>(m_Context, desc, layout);
    VkDescriptorPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = uint32_t(layout->m_PoolSizes.size());
    poolInfo.pPoolSizes = layout->m_PoolSizes.data();
    if (!layout->m_PoolSizes.empty()) {
        if (!m_Context->Check(Vk().vkCreateDescriptorPool(m_Context->device, &poolInfo, nullptr, &set->m_Pool), "vkCreateDescriptorPool"))
            return nullptr;
    } else {
        // A layout without descriptors, such as one with push constants only, still needs a set to
        // bind. The pool then gets a single unused sampler descriptor so that its size list is not
        // empty.
        VkDescriptorPoolSize dummy{VK_DESCRIPTOR_TYPE_SAMPLER, 1};
        poolInfo.poolSizeCount = 1;
        poolInfo.pPoolSizes = &dummy;
        if (!m_Context->Check(Vk().vkCreateDescriptorPool(m_Context->device, &poolInfo, nullptr, &set->m_Pool), "vkCreateDescriptorPool"))
            return nullptr;
    }
    VkDescriptorSetAllocateInfo allocate{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    allocate.descriptorPool = set->m_Pool;
    allocate.descriptorSetCount = 1;
    allocate.pSetLayouts = &layout->m_Layout;
    if (!m_Context->Check(Vk().vkAllocateDescriptorSets(m_Context->device, &allocate, &set->m_Set), "vkAllocateDescriptorSets"))
        return nullptr;

    // Every element of every declared binding is written: the set's item, else the RHI's default.
    struct Write {
        VkDescriptorImageInfo image{};
        VkDescriptorBufferInfo buffer{};
    };
    std::vector<Write> infos;
    std::vector<VkWriteDescriptorSet> writes;
    size_t total = 0;
    // Array items count once per element, so an item of size 4 adds 4.
    for (const BindingLayoutItem& item : layout->m_Desc.bindings)
        total += item.type == ResourceType::PushConstants ? 0 : item.size;
    // The writes store pointers into infos. Without this reservation a growing vector would move
    // its elements and leave the earlier pointers dangling, so total has to cover every
    // emplace_back below.
    infos.reserve(total);
    for (const BindingLayoutItem& declared : layout->m_Desc.bindings) {
        if (declared.type == ResourceType::PushConstants)
            continue;
        for (uint32_t element = 0; element < declared.size; ++element) {
            const BindingSetItem* given = nullptr;
            // Matches slot, type and array element. The search does not stop at a hit, so the last
            // of several matching items wins; an item with a null resource is passed over and
            // leaves the default in place.
            for (const BindingSetItem& item : desc.bindings)
                if (item.slot == declared.slot && item.type == declared.type && item.arrayElement == element && item.resourceHandle)
                    given = &item;
            Write& info = infos.emplace_back();
            const VkDescriptorType type = DescriptorType(declared.type);
            if (type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE || type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE) {
                if (given) {
                    // The cast relies on the type comparison above: the item has the declared
                    // type, and that is a texture type in this branch.
                    auto* texture = static_cast<Texture*>(given->resourceHandle);
                    const bool uav = declared.type == ResourceType::Texture_UAV;
                    info.image.imageView = texture->GetView(given->subresources, given->format, given->dimension,
                                                            uav ? Texture::ViewUse::Storage : Texture::ViewUse::Sampled);
                    // An image that is also written through this set must stay in GENERAL, even
                    // where it is sampled, since an image can have only one layout at a time.
                    info.image.imageLayout = desc.storesThrough(*given)
                        ? VK_IMAGE_LAYOUT_GENERAL
                        : DescriptorLayout(declared.type, texture->m_Desc.format);
                } else {
                    // The storage view and the GENERAL layout fit the state in which Init left the
                    // default texture, also for sampled slots.
                    info.image.imageView = m_DefaultTexture->GetView(AllSubresourceSet, Format::UNKNOWN,
                                                                     TextureDimension::Unknown, Texture::ViewUse::Storage);
                    info.image.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
                }
            } else if (type == VK_DESCRIPTOR_TYPE_SAMPLER) {
                info.image.sampler = given ? static_cast<Sampler*>(given->resourceHandle)->m_Sampler : m_DefaultSampler->m_Sampler;
            } else {
                auto* buffer = given ? static_cast<Buffer*>(given->resourceHandle) : m_DefaultBuffer.Get();
                info.buffer.buffer = buffer->m_Buffer;
                info.buffer.offset = given ? given->range.byteOffset : 0;
                // A byte size of all ones means "to the end of the buffer". The default buffer is
                // bound whole as well.
                info.buffer.range = given && given->range.byteSize != ~0ull ? given->range.byteSize : VK_WHOLE_SIZE;
            }
            VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
            write.dstSet = set->m_Set;
            write.dstBinding = layout->BindingOf(declared);
            write.dstArrayElement = element;
            write.descriptorCount = 1;
            write.descriptorType = type;
            if (type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER || type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER)
                write.pBufferInfo = &info.buffer;
            else
                write.pImageInfo = &info.image;
            writes.push_back(write);
        }
    }
    Vk().vkUpdateDescriptorSets(m_Context->device, uint32_t(writes.size()), writes.data(), 0, nullptr);
    // Keeps the bound resources alive as long as the set, because the descriptors themselves hold
    // plain Vulkan handles.
    for (const BindingSetItem& item : desc.bindings)
        if (item.resourceHandle)
            set->m_References.emplace_back(item.resourceHandle);
    return BindingSetHandle(set.Get());
}

// No Vulkan framebuffer is made; the object just keeps the description, the info that
// CheckFramebuffer filled in, and references to the attachments.
FramebufferHandle Device::createFramebuffer(const FramebufferDesc& desc)
{
    FramebufferInfo info;
    if (!CheckFramebuffer(m_Context->callback, desc, info))
        return nullptr;
    auto framebuffer = MakeRef<Framebuffer>(desc, info);
    for (const FramebufferAttachment& attachment : desc.colorAttachments)
        framebuffer->m_References.emplace_back(attachment.texture);
    if (desc.depthAttachment.texture)
        framebuffer->m_References.emplace_back(desc.depthAttachment.texture);
    return FramebufferHandle(framebuffer.Get());
}

CommandListHandle Device::createCommandList(const CommandListParameters& params)
{
    return MakeRef<CommandList>(this, params);
}

// Submits the lists as one batch and returns its timeline value, or 0 if nothing was submitted.
// With lastSubmitted at 7 a success signals and returns 8; after a failure the number is not used
// up and the next attempt tries 8 again. A batch without command buffers still advances the
// timeline.
uint64_t Device::executeCommandLists(ICommandList* const* lists, size_t count, CommandQueue)
{
    // All lists are checked before the first recording is taken, so a bad entry leaves the good
    // lists as they were.
    for (size_t i = 0; i < count; ++i) {
        if (!lists[i] || lists[i]->isOpen()) {
            Report(m_Context->callback, MessageSeverity::Error,
                   "executeCommandLists: list {} of {} is {}; nothing was submitted", i, count,
                   lists[i] ? "still open" : "null");
            return 0;
        }
    }
    std::vector<Recording> recordings;
    std::vector<VkCommandBufferSubmitInfo> buffers;
    for (size_t i = 0; i < count; ++i) {
        // From here on the recording belongs to this call, including its references and upload
        // chunks, and must be handed on below even if the submission fails.
        Recording& recording = recordings.emplace_back(static_cast<CommandList*>(lists[i])->TakeRecording());
        if (recording.commandBuffer)
            buffers.push_back({VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO, nullptr, recording.commandBuffer, 0});
    }

    // Held to the end of the function. It makes choosing the number, submitting and storing the
    // number one step, so timeline values reach the queue in rising order. m_Mutex is taken inside
    // it, so code that needs both locks must use this order.
    std::lock_guard queueLock(m_Context->queueMutex);
    std::vector<VkSemaphore> waits;
    std::vector<VkSemaphore> signals;
    {
        std::lock_guard lock(m_Mutex);
        // Swapping empties the lists, so each queued semaphore is used by one submission only.
        waits.swap(m_PendingWaits);
        signals.swap(m_PendingSignals);
    }
    const uint64_t submission = m_Context->lastSubmitted + 1;
    std::vector<VkSemaphoreSubmitInfo> waitInfos;
    // The value 0 suits binary semaphores, which ignore it. The wait covers all stages, so no part
    // of the batch starts early.
    for (VkSemaphore semaphore : waits)
        waitInfos.push_back({VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO, nullptr, semaphore, 0, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0});
    std::vector<VkSemaphoreSubmitInfo> signalInfos;
    for (VkSemaphore semaphore : signals)
        signalInfos.push_back({VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO, nullptr, semaphore, 0, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0});
    // The timeline signal is what later tells polls, waits and garbage collection that this batch
    // has finished.
    signalInfos.push_back({VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO, nullptr, m_Context->timeline, submission,
                           VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0});
    VkSubmitInfo2 submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
    submit.waitSemaphoreInfoCount = uint32_t(waitInfos.size());
    submit.pWaitSemaphoreInfos = waitInfos.data();
    submit.commandBufferInfoCount = uint32_t(buffers.size());
    submit.pCommandBufferInfos = buffers.data();
    submit.signalSemaphoreInfoCount = uint32_t(signalInfos.size());
    submit.pSignalSemaphoreInfos = signalInfos.data();
    // As in Context::WaitFor, an injected error replaces the real call.
    VkResult result = m_Context->queueResultOverride ? VkResult(m_Context->queueResultOverride("vkQueueSubmit2")) : VK_SUCCESS;
    if (result == VK_SUCCESS)
        result = m_Context->lost ? VK_ERROR_DEVICE_LOST : Vk().vkQueueSubmit2(m_Context->queue, 1, &submit, VK_NULL_HANDLE);
    const bool submitted = m_Context->Check(result, "vkQueueSubmit2");
    if (submitted) {
        m_Context->lastSubmitted = submission;
        // Still under the queue lock: the next submission's lists start from these states.
        for (Recording& recording : recordings)
            recording.states.Commit();
    }

    std::lock_guard lock(m_Mutex);
    InFlight& flight = m_InFlight.emplace_back();
    // After a failure the value 0 counts as completed at once, so the next collection releases the
    // references.
    flight.submission = submitted ? submission : 0;
    for (size_t i = 0; i < count; ++i) {
        Recording& recording = recordings[i];
        // Runs on failure too, so that the list gets its command buffer back; the 0 tells it that
        // the GPU never received the work.
        static_cast<CommandList*>(lists[i])->Submitted(recording.commandBuffer, submitted ? submission : 0);
        for (auto& reference : recording.references)
            flight.references.push_back(std::move(reference));
        for (UploadChunk& chunk : recording.chunks) {
            // The value stops TakeUploadChunk from handing the chunk out again while the GPU may
            // still read it.
            chunk.submission = flight.submission;
            // This reference keeps the buffer alive until completion, and for an oversized chunk
            // that is not pooled it is the one that matters.
            flight.references.emplace_back(chunk.buffer.Get());
            // Standard chunks enter the pool immediately, before the GPU is done, with the write
            // position back at 0.
            if (chunk.buffer->m_Desc.byteSize == kUploadChunkSize) {
                chunk.used = 0;
                m_FreeChunks.push_back(std::move(chunk));
            }
        }
    }
    return submitted ? submission : 0;
}

void Device::queueWaitForSemaphore(CommandQueue, Object semaphore, uint64_t)
{
    // The semaphore is kept for the next executeCommandLists call. The queue and the value are
    // ignored, so a timeline semaphore cannot be used here.
    std::lock_guard lock(m_Mutex);
    m_PendingWaits.push_back(reinterpret_cast<VkSemaphore>(static_cast<uintptr_t>(semaphore.integer)));
}

void Device::queueSignalSemaphore(CommandQueue, Object semaphore, uint64_t)
{
    // Signalled by the next submission, not at once; without one the semaphore stays unsignalled.
    std::lock_guard lock(m_Mutex);
    m_PendingSignals.push_back(reinterpret_cast<VkSemaphore>(static_cast<uintptr_t>(semaphore.integer)));
}

// Reuses a pooled chunk the GPU has finished with, or creates a new one. A request for 100 bytes
// yields 65536 bytes; one for 100000 skips the pool and gets a buffer of that size. If creation
// fails, the returned chunk has a null buffer, which the caller has to test.
UploadChunk Device::TakeUploadChunk(uint64_t size)
{
    {
        std::lock_guard lock(m_Mutex);
        const uint64_t completed = m_Context->CompletedValue();
        for (auto it = m_FreeChunks.begin(); size <= kUploadChunkSize && it != m_FreeChunks.end(); ++it) {
            // The pool may hold chunks of work still running; these are passed over, not waited
            // for.
            if (it->submission <= completed) {
                UploadChunk chunk = std::move(*it);
                m_FreeChunks.erase(it);
                return chunk;
            }
        }
    }
    // The lock is already released here, so buffer creation does not hold up other users of the
    // device.
    BufferDesc desc;
    desc.byteSize = std::max(size, kUploadChunkSize);
    desc.debugName = "RHI upload chunk";
    desc.cpuAccess = CpuAccessMode::Write;
    UploadChunk chunk;
    BufferHandle buffer = CreateBuffer(desc, MemoryKind::Heap);
    chunk.buffer = RefCountPtr<Buffer>(static_cast<Buffer*>(buffer.Get()));
    return chunk;
}

void Device::ReturnUploadChunk(UploadChunk chunk)
{
    // The chunk is stored as it stands, so its submission value still decides when it may be given
    // out.
    std::lock_guard lock(m_Mutex);
    m_FreeChunks.push_back(std::move(chunk));
}

TimerQueryHandle Device::createTimerQuery()
{
    VkQueryPoolCreateInfo info{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    // Two timestamps, begin and end; their difference is the measured time.
    info.queryCount = 2;
    VkQueryPool pool = VK_NULL_HANDLE;
    if (!m_Context->Check(Vk().vkCreateQueryPool(m_Context->device, &info, nullptr, &pool), "vkCreateQueryPool"))
        return nullptr;
    // Queries have to be reset before their first use. Doing it from the CPU needs no command
    // list.
    Vk().vkResetQueryPool(m_Context->device, pool, 0, 2);
    return MakeRef<TimerQuery>(m_Context, pool);
}

// A query that is null, reset or not yet submitted is never ready. Both special values must be
// ruled out before the comparison, since 0 would pass it at once.
bool Device::pollTimerQuery(ITimerQuery* query)
{
    auto* timer = static_cast<TimerQuery*>(query);
    const uint64_t submission = timer ? timer->m_Submission.load() : 0;
    return submission != 0 && submission != kNotSubmitted && m_Context->CompletedValue() >= submission;
}

float Device::getTimerQueryTime(ITimerQuery* query)
{
    auto* timer = static_cast<TimerQuery*>(query);
    if (!timer || timer->m_Submission == 0 || timer->m_Submission == kNotSubmitted)
        return 0.f;
    m_Context->WaitFor(timer->m_Submission);
    // Tested after the wait because the wait itself may have discovered the loss, and then the
    // timestamps cannot be trusted to arrive.
    if (m_Context->lost)
        return 0.f;
    uint64_t stamps[2] = {};
    if (!m_Context->Check(Vk().vkGetQueryPoolResults(m_Context->device, timer->m_Pool, 0, 2, sizeof(stamps), stamps,
                                                     sizeof(uint64_t), VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT),
                          "vkGetQueryPoolResults"))
        return 0.f;
    // timestampPeriod is in nanoseconds per tick, so the result is in seconds: 2000000 ticks at a
    // period of 1 give 0.002. Double precision is kept until the end, as a float would lose digits
    // of large tick counts.
    return float(double(stamps[1] - stamps[0]) * m_Context->properties.limits.timestampPeriod * 1e-9);
}

void Device::resetTimerQuery(ITimerQuery* query)
{
    if (auto* timer = static_cast<TimerQuery*>(query))
        timer->m_Submission = 0;
}

EventQueryHandle Device::createEventQuery() { return MakeRef<EventQuery>(); }

void Device::setEventQuery(IEventQuery* query, CommandQueue)
{
    if (auto* event = static_cast<EventQuery*>(query))
        event->m_Submission = m_Context->lastSubmitted.load();
}

bool Device::pollEventQuery(IEventQuery* query)
{
    auto* event = static_cast<EventQuery*>(query);
    // A null query counts as reached, unlike a null timer query, which is never ready.
    return !event || m_Context->CompletedValue() >= event->m_Submission;
}

void Device::waitEventQuery(IEventQuery* query)
{
    if (auto* event = static_cast<EventQuery*>(query))
        m_Context->WaitFor(event->m_Submission);
}

// Covers work submitted up to this moment. Before the first submission the value is 0 and the call
// returns at once.
void Device::waitForIdle() { m_Context->WaitFor(m_Context->lastSubmitted); }

void Device::runGarbageCollection()
{
    std::vector<InFlight> done;
    {
        std::lock_guard lock(m_Mutex);
        const uint64_t completed = m_Context->CompletedValue();
        // Running submissions move to the front and finished ones to the back. With 5 completed,
        // the values 4, 6, 0, 5 leave 6 in the list and release 4, 0 and 5.
        auto finished = std::stable_partition(m_InFlight.begin(), m_InFlight.end(),
                                              [&](const InFlight& flight) { return flight.submission > completed; });
        // Moved and not copied, so the references have just one holder when done goes out of
        // scope.
        done.assign(std::make_move_iterator(finished), std::make_move_iterator(m_InFlight.end()));
        m_InFlight.erase(finished, m_InFlight.end());
    }
    // The references drop here, outside the lock: a destructor may need the device again.
}

void Device::getMemoryStatistics(MemoryStatistics& out) const
{
    const Context& c = *m_Context;
    // The indices follow the order of MemoryKind: 0 for Texture, 1 for Buffer, 2 for Heap.
    out.textures = {c.bytes[0], c.counts[0]};
    out.buffers = {c.bytes[1], c.counts[1]};
    out.heaps = {c.bytes[2], c.counts[2]};
    // Summed from the copies in out, not from the counters again, so the totals agree with the
    // parts even if another thread allocates meanwhile.
    out.totalBytes = out.textures.bytes + out.buffers.bytes + out.heaps.bytes;
    out.totalCount = out.textures.count + out.buffers.count + out.heaps.count;
    out.flaggedBytes = out.textures.bytes;
    out.unflaggedBytes = out.totalBytes - out.flaggedBytes;
}

} // namespace rhi::vulkan
