/*
 * Records GPU work into Vulkan command buffers and works out the barriers between uses. A
 * recording runs from open through state setting, draws, dispatches and copies to close;
 * TakeRecording then moves out the command buffer, references and upload chunks, and Submitted
 * files the buffer under its submission value so that a later open can reuse it. RequireTexture
 * and RequireBuffer compare the state a use needs with the tracked one and queue barriers, which
 * commitBarriers records outside a rendering instance. Final states reach the shared resources
 * through EndStates::Commit.
 */
#include "Tovin/RHI/Vulkan/VulkanCommandList.h"

#include <algorithm>
#include <cstring>

#include <vulkan/vulkan.hpp>

namespace rhi::vulkan {

namespace {

// Functions are called through the dispatcher's table. The debug-label entries in it are null when
// the extension is not loaded, which is why the marker calls test them first.
auto& Vk() { return VULKAN_HPP_DEFAULT_DISPATCHER; }

// vkCmdUpdateBuffer accepts at most 65536 bytes, which is this value; larger writes go through an
// upload chunk.
constexpr uint64_t kInlineLimit = 64 * 1024;

// One mip of one slice, the same granularity at which texture states are tracked.
VkImageSubresourceRange RangeOf(const Texture* texture, uint32_t mip, uint32_t slice)
{
    return {AspectOf(texture->m_Desc.format), mip, 1, slice, 1};
}

bool IsDepth(const Texture* texture) { return GetFormatInfo(texture->m_Desc.format).hasDepth; }

} // namespace

// Each list has a pool of its own, because a pool and its buffers may not be used by two threads
// at once. Separate lists can then be recorded on separate threads.
CommandList::CommandList(Device* device, const CommandListParameters& params) : m_Device(device), m_Params(params)
{
    VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // Without this flag Vulkan does not allow a single buffer to be reset, as open and
    // DropRecording do.
    info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    info.queueFamilyIndex = Ctx().queueFamily;
    Ctx().Check(Vk().vkCreateCommandPool(Ctx().device, &info, nullptr, &m_Pool), "vkCreateCommandPool");
}

CommandList::~CommandList()
{
    // The pool's buffers may still run: wait for the last one before destroying the pool.
    uint64_t last = 0;
    // With buffers pending at 7, 9 and 8 the wait is for 9, which covers the other two because
    // submission values complete in order.
    for (auto& [buffer, submission] : m_PendingBuffers)
        last = std::max(last, submission);
    Ctx().WaitFor(last);
    Vk().vkDestroyCommandPool(Ctx().device, m_Pool, nullptr);
}

Object CommandList::getNativeObject(ObjectType type)
{
    if (type != ObjectTypes::VK_CommandBuffer || !m_Open)
        return {};
    // The caller may add commands of its own to the buffer, so the rendering instance is ended and
    // the queued barriers are written first. The tracked states then match what has been recorded.
    EndRendering();
    commitBarriers();
    return Object(m_Current);
}

bool CommandList::Ready(const char* call) { return CheckOpen(Callback(), m_Open, call); }

// Holds a counted reference that travels with the recording, so a resource the caller lets go of
// is not destroyed while the recording still names it. Null is ignored, and a resource kept twice
// is simply listed twice.
void CommandList::Keep(IResource* resource)
{
    if (resource)
        m_References.emplace_back(resource);
}

void CommandList::open()
{
    // Opening again would discard the commands recorded so far, so the call is refused and the
    // current recording goes on unchanged.
    if (m_Open) {
        Report(Callback(), MessageSeverity::Error, "open: the command list is already open");
        return;
    }
    // Has to come before the search for a free buffer, since it gives back the buffer of a
    // recording that was closed but not taken.
    DropRecording();
    const uint64_t completed = Ctx().CompletedValue();
    for (auto it = m_PendingBuffers.begin(); it != m_PendingBuffers.end();) {
        // A buffer may be reset once the GPU has finished with it. With 12 completed, the buffer
        // of submission 12 moves to the free list and that of 13 stays pending.
        if (it->second <= completed) {
            Vk().vkResetCommandBuffer(it->first, 0);
            m_FreeBuffers.push_back(it->first);
            it = m_PendingBuffers.erase(it);
        } else {
            ++it;
        }
    }
    if (m_FreeBuffers.empty()) {
        VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        info.commandPool = m_Pool;
        info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        info.commandBufferCount = 1;
        VkCommandBuffer buffer = VK_NULL_HANDLE;
        // On failure m_Open is still false and no buffer is current, so the list remains closed.
        if (!Ctx().Check(Vk().vkAllocateCommandBuffers(Ctx().device, &info, &buffer), "vkAllocateCommandBuffers"))
            return;
        m_FreeBuffers.push_back(buffer);
    }
    m_Current = m_FreeBuffers.back();
    m_FreeBuffers.pop_back();
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    // A recording is submitted once; its buffer is reset before it is recorded again.
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    Vk().vkBeginCommandBuffer(m_Current, &begin);
    m_Open = true;
    // A fresh command buffer has no pipeline, bindings or rendering instance. If the flags
    // survived from the last recording, setGraphicsState could take an equal state for one already
    // bound and skip the binding.
    m_GraphicsValid = m_ComputeValid = m_Rendering = false;
    m_PushSize = 0;
}

void CommandList::close()
{
    if (!Ready("close"))
        return;
    EndRendering();
    // keepInitialState: the list hands every such texture back in the state it found it.
    for (auto& [texture, track] : m_Textures)
        if (texture->m_Desc.keepInitialState && texture->m_Desc.initialState != ResourceStates::Unknown && !track.permanent)
            RequireTexture(texture, AllSubresourceSet, texture->m_Desc.initialState);
    // Both loops ask for states of resources that are already tracked, so the maps gain no entry
    // while they are being walked.
    for (auto& [buffer, track] : m_Buffers)
        if (buffer->m_Desc.keepInitialState && buffer->m_Desc.initialState != ResourceStates::Unknown)
            RequireBuffer(buffer, buffer->m_Desc.initialState);
    // Writes the barriers the two loops have queued; they must be in the buffer before it is
    // ended.
    commitBarriers();
    // Host reads of staging textures and read-back buffers see everything this list wrote.
    VkMemoryBarrier2 host{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
    host.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    host.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
    host.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
    host.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
    VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.memoryBarrierCount = 1;
    dependency.pMemoryBarriers = &host;
    Vk().vkCmdPipelineBarrier2(m_Current, &dependency);
    Ctx().Check(Vk().vkEndCommandBuffer(m_Current), "vkEndCommandBuffer");

    // The final states are set aside instead of being written to the resources, because this
    // recording may still be dropped. Each entry takes its own counted reference, which keeps the
    // resource alive until the states are committed or thrown away.
    for (auto& [texture, track] : m_Textures)
        m_EndStates.textures.emplace_back(RefCountPtr<Texture>(texture), std::move(track.states));
    for (auto& [buffer, track] : m_Buffers)
        m_EndStates.buffers.emplace_back(RefCountPtr<Buffer>(buffer), track.state);
    m_Textures.clear();
    m_Buffers.clear();
    m_Graphics = {};
    m_Compute = {};
    m_Open = false;
}

// Moves the closed recording out and leaves the list without a current buffer, so the next open
// has nothing to reclaim. The timer queries stay behind, because Submitted still has to give them
// their submission value.
Recording CommandList::TakeRecording()
{
    Recording recording;
    recording.commandBuffer = std::exchange(m_Current, VK_NULL_HANDLE);
    recording.references = std::move(m_References);
    recording.chunks = std::move(m_Chunks);
    recording.states = std::move(m_EndStates);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
    m_References.clear();
    m_Chunks.clear();
    m_EndStates = {};
    return recording;
}

// A closed recording that was never submitted: its buffer is recorded again, its states never happened.
void CommandList::DropRecording()
{
    if (m_Current) {
        Vk().vkResetCommandBuffer(m_Current, 0);
        m_FreeBuffers.push_back(std::exchange(m_Current, VK_NULL_HANDLE));
    }
    m_References.clear();
    m_Chunks.clear();
    m_EndStates = {};
    // beginTimerQuery marked these timers kNotSubmitted. The 0 takes that mark away, since no
    // submission will carry the dropped recording.
    for (TimerQuery* timer : m_TimerQueries)
        timer->m_Submission = 0;
    m_TimerQueries.clear();
}

// Publishes what a recording left behind as the starting point for lists that track these
// resources later. Each resource is locked for itself, since Track or RequireBuffer of another
// list may be reading the same field. The last commit wins, so commits have to follow the order of
// submission.
void EndStates::Commit()
{
    for (auto& [texture, states] : textures) {
        std::lock_guard lock(texture->m_Mutex);
        texture->m_States = std::move(states);
    }
    for (auto& [buffer, state] : buffers) {
        std::lock_guard lock(buffer->m_Mutex);
        buffer->m_State = state;
    }
}

// Takes the value of the submission that carried the recording. The buffer stays pending until
// open sees that value completed, and the timers get the same value. A null buffer is not filed,
// but the timers are still updated.
void CommandList::Submitted(VkCommandBuffer commandBuffer, uint64_t submission)
{
    if (commandBuffer)
        m_PendingBuffers.emplace_back(commandBuffer, submission);
    for (TimerQuery* timer : m_TimerQueries)
        timer->m_Submission = submission;
    m_TimerQueries.clear();
}

void CommandList::beginMarker(const char* name)
{
    if (!Ready("beginMarker") || !Vk().vkCmdBeginDebugUtilsLabelEXT)
        return;
    VkDebugUtilsLabelEXT label{VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT};
    label.pLabelName = name;
    Vk().vkCmdBeginDebugUtilsLabelEXT(m_Current, &label);
}

void CommandList::endMarker()
{
    if (Ready("endMarker") && Vk().vkCmdEndDebugUtilsLabelEXT)
        Vk().vkCmdEndDebugUtilsLabelEXT(m_Current);
}

// Finds this list's own record of a texture, creating it at first use from the states the texture
// holds at that moment. Later uses work on the copy, so lists recorded side by side do not disturb
// each other, and the lock is needed just while copying.
CommandList::TextureTrack& CommandList::Track(Texture* texture)
{
    auto [it, inserted] = m_Textures.try_emplace(texture);
    if (inserted) {
        Keep(texture);
        std::lock_guard lock(texture->m_Mutex);
        it->second.states = texture->m_States;
        it->second.defined.resize(it->second.states.size());
        // Taken from the real states before they are overwritten below. A texture that is still
        // Unknown with an initial state of ShaderResource is tracked as ShaderResource but not as
        // defined, so its first barrier starts from an undefined layout.
        for (size_t i = 0; i < it->second.states.size(); ++i)
            it->second.defined[i] = it->second.states[i] != ResourceStates::Unknown;
        // keepInitialState: the first use assumes the initial state.
        if (texture->m_Desc.keepInitialState)
            std::fill(it->second.states.begin(), it->second.states.end(), texture->m_Desc.initialState);
    }
    return it->second;
}

// Queues one barrier for each subresource that needs it and notes the new state at once, before
// the barrier is recorded. The caller therefore has to run commitBarriers ahead of the command
// that relies on the state. A permanent texture is left alone.
void CommandList::RequireTexture(Texture* texture, TextureSubresourceSet subresources, ResourceStates state)
{
    TextureTrack& track = Track(texture);
    if (track.permanent)
        return;
    const TextureSubresourceSet range = subresources.resolve(texture->m_Desc);
    const bool depth = IsDepth(texture);
    const StateInfo after = GetStateInfo(state, depth);
    for (uint32_t slice = range.baseArraySlice; slice < range.baseArraySlice + range.numArraySlices; ++slice) {
        for (uint32_t mip = range.baseMipLevel; mip < range.baseMipLevel + range.numMipLevels; ++mip) {
            const uint32_t index = texture->SubresourceIndex(mip, slice);
            const ResourceStates before = track.states[index];
            // Writes after writes are ordered too: storage writes and transfer writes (clear, copy).
            const bool writes = state == ResourceStates::UnorderedAccess || state == ResourceStates::CopyDest;
            // ShaderResource to ShaderResource queues nothing, while CopyDest to CopyDest does,
            // because the second write must wait for the first. A subresource that is not defined
            // needs a barrier even for an equal state, to leave the undefined layout.
            if (before == state && !writes && track.defined[index])
                continue;
            const StateInfo from = GetStateInfo(before, depth);
            VkImageMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
            // A state with no stages of its own waits for all commands, as an empty stage mask
            // would order nothing.
            barrier.srcStageMask = from.stages ? from.stages : VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
            barrier.srcAccessMask = from.access;
            barrier.dstStageMask = after.stages ? after.stages : VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
            barrier.dstAccessMask = after.access;
            // An undefined old layout lets the driver discard the texels. That suits a subresource
            // with no contents yet, but would lose those of a defined one.
            barrier.oldLayout = track.defined[index] ? from.layout : VK_IMAGE_LAYOUT_UNDEFINED;
            barrier.newLayout = after.layout;
            barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            barrier.image = texture->m_Image;
            barrier.subresourceRange = RangeOf(texture, mip, slice);
            m_ImageBarriers.push_back(barrier);
            track.states[index] = state;
            // Asking for Unknown gives up the contents, so the use after it starts from an
            // undefined layout.
            track.defined[index] = state != ResourceStates::Unknown;
        }
    }
}

// The buffer counterpart of RequireTexture: one state covers the whole buffer, and there is
// neither a layout nor a permanent flag. The record is returned so that RequireCopyDest can note
// the copied range in it.
CommandList::BufferTrack& CommandList::RequireBuffer(Buffer* buffer, ResourceStates state)
{
    auto [it, inserted] = m_Buffers.try_emplace(buffer);
    BufferTrack& track = it->second;
    if (inserted) {
        Keep(buffer);
        std::lock_guard lock(buffer->m_Mutex);
        track.state = buffer->m_Desc.keepInitialState ? buffer->m_Desc.initialState : buffer->m_State;
    }
    const ResourceStates before = track.state;
    const bool writes = state == ResourceStates::UnorderedAccess || state == ResourceStates::CopyDest;
    if (before == state && !writes)
        return track;
    const StateInfo from = GetStateInfo(before, false);
    const StateInfo to = GetStateInfo(state, false);
    VkBufferMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2};
    barrier.srcStageMask = from.stages ? from.stages : VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    // When the earlier state has no access bits, a write is assumed, so that whatever was written
    // before becomes visible to the new use.
    barrier.srcAccessMask = from.access ? from.access : VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.dstStageMask = to.stages ? to.stages : VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.dstAccessMask = to.access;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.buffer = buffer->m_Buffer;
    barrier.size = VK_WHOLE_SIZE;
    m_BufferBarriers.push_back(barrier);
    track.state = state;
    // The barrier orders the copies made so far, so no byte counts as copied since the last one.
    track.copiedBegin = track.copiedEnd = 0;
    return track;
}

void CommandList::RequireCopyDest(Buffer* buffer, uint64_t offset, uint64_t size)
{
    // Copies into bytes no earlier copy of this list touched since the last barrier are independent
    // writes (a buffer filled piece by piece); copies over written bytes are ordered by a barrier.
    auto found = m_Buffers.find(buffer);
    if (found != m_Buffers.end()) {
        BufferTrack& track = found->second;
        const bool copied = track.state == ResourceStates::CopyDest && track.copiedEnd > track.copiedBegin;
        // The range is half-open and spans the copies so far. After bytes 0 to 256, a copy to 256
        // to 512 needs no barrier and widens the range to 0 to 512; one at 128 would overlap and
        // get a barrier. Gaps count as written: after 0 to 256 and 1024 to 1280, a copy at 512
        // gets a barrier too.
        if (copied && (offset + size <= track.copiedBegin || offset >= track.copiedEnd)) {
            track.copiedBegin = std::min(track.copiedBegin, offset);
            track.copiedEnd = std::max(track.copiedEnd, offset + size);
            return;
        }
    }
    BufferTrack& track = RequireBuffer(buffer, ResourceStates::CopyDest);
    // RequireBuffer has just emptied the range, because asking for CopyDest queues a barrier even
    // from CopyDest. The new copy is now all it holds.
    track.copiedBegin = offset;
    track.copiedEnd = offset + size;
}

// Records the queued image and buffer barriers in a single call. With nothing queued it returns
// before touching the rendering instance, which is what lets consecutive draws share one.
void CommandList::commitBarriers()
{
    if (!m_Open || (m_ImageBarriers.empty() && m_BufferBarriers.empty()))
        return;
    EndRendering();
    VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.imageMemoryBarrierCount = uint32_t(m_ImageBarriers.size());
    dependency.pImageMemoryBarriers = m_ImageBarriers.data();
    dependency.bufferMemoryBarrierCount = uint32_t(m_BufferBarriers.size());
    dependency.pBufferMemoryBarriers = m_BufferBarriers.data();
    Vk().vkCmdPipelineBarrier2(m_Current, &dependency);
    m_ImageBarriers.clear();
    m_BufferBarriers.clear();
}

void CommandList::setTextureState(ITexture* texture, TextureSubresourceSet subresources, ResourceStates state)
{
    if (Ready("setTextureState") && texture)
        RequireTexture(static_cast<Texture*>(texture), subresources, state);
}

void CommandList::setBufferState(IBuffer* buffer, ResourceStates state)
{
    if (Ready("setBufferState") && buffer)
        RequireBuffer(static_cast<Buffer*>(buffer), state);
}

// Replaces what the list believes about the texture without queuing a barrier. The state given has
// to be the real one, since the next RequireTexture derives the old layout from it. Unknown
// declares the contents disposable.
void CommandList::beginTrackingTextureState(ITexture* texture, TextureSubresourceSet subresources, ResourceStates state)
{
    if (!Ready("beginTrackingTextureState") || !texture)
        return;
    auto* vkTexture = static_cast<Texture*>(texture);
    TextureTrack& track = Track(vkTexture);
    const TextureSubresourceSet range = subresources.resolve(vkTexture->m_Desc);
    for (uint32_t slice = range.baseArraySlice; slice < range.baseArraySlice + range.numArraySlices; ++slice)
        for (uint32_t mip = range.baseMipLevel; mip < range.baseMipLevel + range.numMipLevels; ++mip) {
            const uint32_t index = vkTexture->SubresourceIndex(mip, slice);
            track.states[index] = state;
            track.defined[index] = state != ResourceStates::Unknown;
        }
}

void CommandList::setPermanentTextureState(ITexture* texture, ResourceStates state)
{
    if (!Ready("setPermanentTextureState") || !texture)
        return;
    auto* vkTexture = static_cast<Texture*>(texture);
    // The transition has to come first, since RequireTexture does nothing once the flag is set.
    // The flag ends with this recording, and close leaves the texture in this state even if it has
    // keepInitialState.
    RequireTexture(vkTexture, AllSubresourceSet, state);
    Track(vkTexture).permanent = true;
}

// Asks for the state each bound resource needs, judged by the type of its binding. Null sets,
// items without a resource and types not listed here are passed over. The barriers are just
// queued; both callers commit them before binding.
void CommandList::RequireBindings(const BindingSetVector& sets)
{
    for (IBindingSet* set : sets) {
        if (!set)
            continue;
        for (const BindingSetItem& item : set->getDesc().bindings) {
            if (!item.resourceHandle)
                continue;
            switch (item.type) {
            case ResourceType::Texture_SRV:
                // In the storage layout when the set stores through the same subresources (the descriptor says so).
                RequireTexture(static_cast<Texture*>(item.resourceHandle), item.subresources,
                               set->getDesc().storesThrough(item) ? ResourceStates::UnorderedAccess
                                                                  : ResourceStates::ShaderResource);
                break;
            case ResourceType::Texture_UAV:
                RequireTexture(static_cast<Texture*>(item.resourceHandle), item.subresources, ResourceStates::UnorderedAccess);
                break;
            case ResourceType::RawBuffer_UAV:
            case ResourceType::StructuredBuffer_UAV:
            case ResourceType::TypedBuffer_UAV:
                RequireBuffer(static_cast<Buffer*>(item.resourceHandle), ResourceStates::UnorderedAccess);
                break;
            case ResourceType::ConstantBuffer:
            case ResourceType::VolatileConstantBuffer:
                RequireBuffer(static_cast<Buffer*>(item.resourceHandle), ResourceStates::ConstantBuffer);
                break;
            case ResourceType::RawBuffer_SRV:
            case ResourceType::StructuredBuffer_SRV:
            case ResourceType::TypedBuffer_SRV:
                RequireBuffer(static_cast<Buffer*>(item.resourceHandle), ResourceStates::ShaderResource);
                break;
            default: break;
            }
        }
    }
}

// The position in the vector is the set number, so a null entry leaves a gap instead of moving
// later sets up: of three entries with the middle one null, the last is still bound at 2.
void CommandList::BindSets(VkPipelineBindPoint point, VkPipelineLayout layout, const BindingSetVector& sets)
{
    for (uint32_t index = 0; index < sets.size(); ++index) {
        if (!sets[index])
            continue;
        Keep(sets[index]);
        VkDescriptorSet set = static_cast<BindingSet*>(sets[index])->m_Set;
        Vk().vkCmdBindDescriptorSets(m_Current, point, layout, index, 1, &set, 0, nullptr);
    }
}

// Does nothing when no instance is open, so callers need not ask. Copies and image clears call it
// because Vulkan forbids them inside an instance; the next draw opens a new one.
void CommandList::EndRendering()
{
    if (m_Rendering) {
        Vk().vkCmdEndRendering(m_Current);
        m_Rendering = false;
    }
}

namespace {

// The instance's render area: the one scissor rectangle its draws share, within the target, else the whole
// target. Every draw of an instance has the state it began with, so nothing is drawn outside; the texels outside
// keep what they hold (loaded and stored only inside). The CPU device bins and walks only the tiles up to the
// area's far corner, where a 4096-texel shadow map of a few casters would otherwise pay for all 4096 tiles.
VkRect2D RenderAreaOf(const ViewportState& viewport, uint32_t width, uint32_t height)
{
    const VkRect2D whole{{0, 0}, {width, height}};
    if (viewport.scissorRects.size() != 1)
        return whole;
    const Rect& r = viewport.scissorRects[0];
    // On a 1024x1024 target, a scissor from (-10, 20) to (200, 2000) becomes offset (0, 20) and
    // extent 200x1004. One that is empty after clamping falls back to the whole target, so the
    // extent is not zero.
    const int32_t minX = std::max(r.minX, 0), minY = std::max(r.minY, 0);
    const int32_t maxX = std::min(r.maxX, int32_t(width)), maxY = std::min(r.maxY, int32_t(height));
    if (maxX <= minX || maxY <= minY)
        return whole;
    return {{minX, minY}, {uint32_t(maxX - minX), uint32_t(maxY - minY)}};
}

// Compares the clamped areas, not the scissors, so two scissors that differ just beyond the
// target's edge count as the same. Without a target the answer is false, and the caller starts
// afresh.
bool SameRenderArea(const ViewportState& a, const ViewportState& b, IFramebuffer* target)
{
    const auto* framebuffer = static_cast<const Framebuffer*>(target);
    if (!framebuffer)
        return false;
    const VkRect2D x = RenderAreaOf(a, framebuffer->m_Info.width, framebuffer->m_Info.height);
    const VkRect2D y = RenderAreaOf(b, framebuffer->m_Info.width, framebuffer->m_Info.height);
    return x.offset.x == y.offset.x && x.offset.y == y.offset.y && x.extent.width == y.extent.width &&
           x.extent.height == y.extent.height;
}

} // namespace

// The instance is opened by the draw that needs it, so a state that is set but not drawn with
// costs none. The framebuffer is taken from m_Graphics without a test, so m_GraphicsValid must
// hold before the call.
bool CommandList::BeginRendering()
{
    if (m_Rendering)
        return true;
    auto* framebuffer = static_cast<Framebuffer*>(m_Graphics.framebuffer);
    // Picks up barriers queued since the graphics state was set, for example by setTextureState,
    // and records them ahead of the instance.
    commitBarriers();
    VkRenderingAttachmentInfo colors[MaxRenderTargets]{};
    const FramebufferDesc& desc = framebuffer->m_Desc;
    for (size_t i = 0; i < desc.colorAttachments.size(); ++i) {
        const FramebufferAttachment& attachment = desc.colorAttachments[i];
        auto* texture = static_cast<Texture*>(attachment.texture);
        colors[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        colors[i].imageView = texture->GetView(attachment.subresources, attachment.format, TextureDimension::Unknown,
                                               Texture::ViewUse::Attachment);
        colors[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        // Loading keeps what the target already holds. It is needed because a barrier, copy or
        // clear can split one pass into several instances.
        colors[i].loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        colors[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    }
    VkRenderingAttachmentInfo depth{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    VkRenderingAttachmentInfo stencil{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    const bool hasDepth = desc.depthAttachment.texture != nullptr;
    bool hasStencil = false;
    if (hasDepth) {
        auto* texture = static_cast<Texture*>(desc.depthAttachment.texture);
        depth.imageView = texture->GetView(desc.depthAttachment.subresources, desc.depthAttachment.format,
                                           TextureDimension::Unknown, Texture::ViewUse::Attachment);
        depth.imageLayout = desc.depthAttachment.isReadOnly ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL
                                                            : VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        hasStencil = GetFormatInfo(texture->m_Desc.format).hasStencil;
        // Stencil uses the same view, layout and load and store operations as depth, so the
        // structure is copied.
        stencil = depth;
    }
    VkRenderingInfo info{VK_STRUCTURE_TYPE_RENDERING_INFO};
    info.renderArea = RenderAreaOf(m_Graphics.viewport, framebuffer->m_Info.width, framebuffer->m_Info.height);
    info.layerCount = 1;
    info.colorAttachmentCount = uint32_t(desc.colorAttachments.size());
    info.pColorAttachments = colors;
    info.pDepthAttachment = hasDepth ? &depth : nullptr;
    info.pStencilAttachment = hasStencil ? &stencil : nullptr;
    Vk().vkCmdBeginRendering(m_Current, &info);
    m_Rendering = true;
    return true;
}

void CommandList::setGraphicsState(const GraphicsState& state)
{
    // Renderers set the state before every draw, mostly unchanged: that answer comes first.
    if (m_Open && m_GraphicsValid && state == m_Graphics)
        return;
    if (!Ready("setGraphicsState"))
        return;
    // Setting one kind of state retires the other, as the push constant fields describe just the
    // pipeline set last. Both flags stay false if the method returns early.
    m_ComputeValid = false;
    m_GraphicsValid = false;
    // Draws into the same target over the same area stay in one rendering instance: the pipeline, bindings and
    // buffers change inside it. An instance per draw cost the CPU device about a third more in the shadow
    // cascades and the pre-depth pass. A barrier still ends the instance (commitBarriers): none may be recorded
    // inside one.
    const bool sameInstance = m_Rendering && state.framebuffer == m_Graphics.framebuffer &&
                              SameRenderArea(state.viewport, m_Graphics.viewport, state.framebuffer);
    // Replaced only after the comparison above, which needed the framebuffer and viewport of the
    // previous state.
    m_Graphics = state;
    auto* pipeline = static_cast<GraphicsPipeline*>(state.pipeline);
    auto* framebuffer = static_cast<Framebuffer*>(state.framebuffer);
    // A state without a pipeline or target is stored but binds nothing, and a drawIndexed after it
    // reports an error.
    if (!pipeline || !framebuffer) {
        EndRendering();
        return;
    }
    if (!sameInstance)
        EndRendering();
    Keep(pipeline);
    Keep(framebuffer);
    for (const FramebufferAttachment& attachment : framebuffer->m_Desc.colorAttachments)
        RequireTexture(static_cast<Texture*>(attachment.texture), attachment.subresources, ResourceStates::RenderTarget);
    if (framebuffer->m_Desc.depthAttachment.texture)
        RequireTexture(static_cast<Texture*>(framebuffer->m_Desc.depthAttachment.texture),
                       framebuffer->m_Desc.depthAttachment.subresources,
                       framebuffer->m_Desc.depthAttachment.isReadOnly ? ResourceStates::DepthRead : ResourceStates::DepthWrite);
    RequireBindings(state.bindings);
    for (const VertexBufferBinding& binding : state.vertexBuffers)
        if (binding.buffer)
            RequireBuffer(static_cast<Buffer*>(binding.buffer), ResourceStates::VertexBuffer);
    if (state.indexBuffer.buffer)
        RequireBuffer(static_cast<Buffer*>(state.indexBuffer.buffer), ResourceStates::IndexBuffer);
    // Attachments, bindings and buffers have queued their barriers by now, so one call covers
    // them. If none was needed, an instance that is still open carries on.
    commitBarriers();

    Vk().vkCmdBindPipeline(m_Current, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->m_Pipeline);
    BindSets(VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->m_Layout.layout, state.bindings);
    for (const VertexBufferBinding& binding : state.vertexBuffers) {
        if (!binding.buffer)
            continue;
        VkBuffer buffer = static_cast<Buffer*>(binding.buffer)->m_Buffer;
        VkDeviceSize offset = binding.offset;
        Vk().vkCmdBindVertexBuffers(m_Current, binding.slot, 1, &buffer, &offset);
    }
    if (state.indexBuffer.buffer)
        Vk().vkCmdBindIndexBuffer(m_Current, static_cast<Buffer*>(state.indexBuffer.buffer)->m_Buffer,
                                  state.indexBuffer.offset,
                                  state.indexBuffer.format == Format::R16_UINT ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    // Rows counted from the top: NDC y = +1 lands on minY through a negative-height viewport.
    std::vector<VkViewport> viewports;
    // A viewport from y = 0 to 1080 is passed as y = 1080 with height -1080.
    for (const Viewport& v : state.viewport.viewports)
        viewports.push_back({v.minX, v.maxY, v.maxX - v.minX, -(v.maxY - v.minY), v.minZ, v.maxZ});
    std::vector<VkRect2D> scissors;
    // The extent is unsigned, so an inverted rectangle is cut to 0: minX 30 with maxX 10 gives
    // width 0 instead of a huge number.
    for (const Rect& r : state.viewport.scissorRects)
        scissors.push_back({{r.minX, r.minY}, {uint32_t(std::max(r.maxX - r.minX, 0)), uint32_t(std::max(r.maxY - r.minY, 0))}});
    // An empty list stands for the full target, for viewports here and for scissors below.
    if (viewports.empty())
        viewports.push_back({0.f, float(framebuffer->m_Info.height), float(framebuffer->m_Info.width), -float(framebuffer->m_Info.height), 0.f, 1.f});
    if (scissors.empty())
        scissors.push_back({{0, 0}, {framebuffer->m_Info.width, framebuffer->m_Info.height}});
    Vk().vkCmdSetViewport(m_Current, 0, uint32_t(viewports.size()), viewports.data());
    Vk().vkCmdSetScissor(m_Current, 0, uint32_t(scissors.size()), scissors.data());
    // The width is set just for pipelines that declare it dynamic; 0 stands for the default and
    // becomes 1.
    if (pipeline->m_Desc.dynamicLineWidth)
        Vk().vkCmdSetLineWidth(m_Current, state.lineWidth != 0.f ? state.lineWidth : 1.f);
    // Remembered for setPushConstants, which is not given a pipeline to ask.
    m_PushSize = pipeline->m_Layout.pushSize;
    m_PushStages = pipeline->m_Layout.pushStages;
    m_PushLayout = pipeline->m_Layout.layout;
    // Set last, so a draw is accepted only once the whole state has been bound.
    m_GraphicsValid = true;
}

void CommandList::setComputeState(const ComputeState& state)
{
    if (!Ready("setComputeState"))
        return;
    // Vulkan does not allow a dispatch inside a rendering instance, and dispatch itself does not
    // end one.
    EndRendering();
    m_GraphicsValid = false;
    m_ComputeValid = false;
    m_Compute = state;
    auto* pipeline = static_cast<ComputePipeline*>(state.pipeline);
    if (!pipeline)
        return;
    Keep(pipeline);
    RequireBindings(state.bindings);
    commitBarriers();
    Vk().vkCmdBindPipeline(m_Current, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline->m_Pipeline);
    BindSets(VK_PIPELINE_BIND_POINT_COMPUTE, pipeline->m_Layout.layout, state.bindings);
    // Worked out once per state, so that dispatch need not walk the bindings each time to decide
    // on its barrier.
    m_ComputeWritesUAV = false;
    for (IBindingSet* set : state.bindings)
        if (set)
            for (const BindingSetItem& item : set->getDesc().bindings)
                m_ComputeWritesUAV |= item.type == ResourceType::Texture_UAV || item.type == ResourceType::RawBuffer_UAV ||
                                      item.type == ResourceType::StructuredBuffer_UAV;
    m_PushSize = pipeline->m_Layout.pushSize;
    m_PushStages = pipeline->m_Layout.pushStages;
    m_PushLayout = pipeline->m_Layout.layout;
    m_ComputeValid = true;
}

void CommandList::setPushConstants(const void* data, size_t byteSize)
{
    if (!Ready("setPushConstants"))
        return;
    // The range is that of the pipeline set last, so one kind of state has to be valid. With a
    // range of 64 bytes, 64 pass, while 65 are reported and not recorded.
    if (byteSize > m_PushSize || (!m_GraphicsValid && !m_ComputeValid)) {
        Report(Callback(), MessageSeverity::Error, "setPushConstants: {} bytes, the pipeline's range holds {}", byteSize,
               m_PushSize);
        return;
    }
    Vk().vkCmdPushConstants(m_Current, m_PushLayout, m_PushStages, 0, uint32_t(byteSize), data);
}

void CommandList::drawIndexed(const DrawArguments& args)
{
    if (!Ready("drawIndexed"))
        return;
    if (!m_GraphicsValid) {
        Report(Callback(), MessageSeverity::Error, "drawIndexed: no graphics pipeline and framebuffer are set");
        return;
    }
    // Opens an instance if none is running, also when a copy or clear has ended the earlier one
    // since the state was set.
    BeginRendering();
    // In this indexed draw vertexCount is the number of indices, and startVertexLocation is the
    // signed offset added to each index.
    Vk().vkCmdDrawIndexed(m_Current, args.vertexCount, args.instanceCount, args.startIndexLocation,
                          int32_t(args.startVertexLocation), args.startInstanceLocation);
}

void CommandList::dispatch(uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    if (!Ready("dispatch"))
        return;
    if (!m_ComputeValid) {
        Report(Callback(), MessageSeverity::Error, "dispatch: no compute pipeline is set");
        return;
    }
    Vk().vkCmdDispatch(m_Current, groupsX, groupsY, groupsZ);
    if (m_ComputeWritesUAV) {
        // The next dispatch may read or write what this one wrote.
        VkMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
        barrier.srcStageMask = VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT;
        barrier.srcAccessMask = VK_ACCESS_2_SHADER_WRITE_BIT;
        barrier.dstStageMask = VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT;
        barrier.dstAccessMask = VK_ACCESS_2_SHADER_READ_BIT | VK_ACCESS_2_SHADER_WRITE_BIT;
        VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
        dependency.memoryBarrierCount = 1;
        dependency.pMemoryBarriers = &barrier;
        Vk().vkCmdPipelineBarrier2(m_Current, &dependency);
    }
}

void CommandList::clearTextureFloat(ITexture* textureInterface, TextureSubresourceSet subresources, const Color& color)
{
    if (!Ready("clearTextureFloat") || !textureInterface)
        return;
    auto* texture = static_cast<Texture*>(textureInterface);
    EndRendering();
    // Vulkan treats an image clear as a transfer write, hence CopyDest, which matches the layout
    // named in the clear command below.
    RequireTexture(texture, subresources, ResourceStates::CopyDest);
    commitBarriers();
    const TextureSubresourceSet range = subresources.resolve(texture->m_Desc);
    VkClearColorValue value{};
    // Integer formats read the clear value's bits as integers, so the colour is converted by
    // value: 3.0 becomes 3, where the raw bits of the float would read as 1077936128.
    if (GetFormatInfo(texture->m_Desc.format).kind == FormatKind::Integer) {
        value.uint32[0] = uint32_t(color.r);
        value.uint32[1] = uint32_t(color.g);
        value.uint32[2] = uint32_t(color.b);
        value.uint32[3] = uint32_t(color.a);
    } else {
        value.float32[0] = color.r;
        value.float32[1] = color.g;
        value.float32[2] = color.b;
        value.float32[3] = color.a;
    }
    VkImageSubresourceRange vkRange{VK_IMAGE_ASPECT_COLOR_BIT, range.baseMipLevel, range.numMipLevels,
                                    range.baseArraySlice, range.numArraySlices};
    Vk().vkCmdClearColorImage(m_Current, texture->m_Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1, &vkRange);
}

void CommandList::clearDepthStencilTexture(ITexture* textureInterface, TextureSubresourceSet subresources,
                                           bool clearDepth, float depth, bool clearStencil, uint8_t stencil)
{
    if (!Ready("clearDepthStencilTexture") || !textureInterface || (!clearDepth && !clearStencil))
        return;
    auto* texture = static_cast<Texture*>(textureInterface);
    EndRendering();
    RequireTexture(texture, subresources, ResourceStates::CopyDest);
    commitBarriers();
    const TextureSubresourceSet range = subresources.resolve(texture->m_Desc);
    const bool hasStencil = GetFormatInfo(texture->m_Desc.format).hasStencil;
    // A stencil clear on a format without stencil loses its bit. If no aspect is left, nothing is
    // cleared, although the texture has already moved to CopyDest.
    VkImageAspectFlags aspect = (clearDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : 0) |
                                (clearStencil && hasStencil ? VK_IMAGE_ASPECT_STENCIL_BIT : 0);
    if (!aspect)
        return;
    VkClearDepthStencilValue value{depth, stencil};
    VkImageSubresourceRange vkRange{aspect, range.baseMipLevel, range.numMipLevels, range.baseArraySlice, range.numArraySlices};
    Vk().vkCmdClearDepthStencilImage(m_Current, texture->m_Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1, &vkRange);
}

// A rendering instance over the one subresource whose load clears its render area: the device clears that
// rectangle and nothing else, where a clear of the image writes every texel of the slice.
void CommandList::clearDepthRect(ITexture* textureInterface, TextureSubresourceSet subresources, const Rect& rect, float depth)
{
    if (!Ready("clearDepthRect") || !textureInterface || rect.maxX <= rect.minX || rect.maxY <= rect.minY)
        return;
    auto* texture = static_cast<Texture*>(textureInterface);
    EndRendering();
    const TextureSubresourceSet range = subresources.resolve(texture->m_Desc);
    // Reduced to the first mip and slice of the range, because the instance below renders into one
    // layer of one mip.
    const TextureSubresourceSet one{range.baseMipLevel, 1, range.baseArraySlice, 1};
    RequireTexture(texture, one, ResourceStates::DepthWrite);
    commitBarriers();
    VkRenderingAttachmentInfo attachment{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    attachment.imageView = texture->GetView(one, texture->m_Desc.format, TextureDimension::Unknown, Texture::ViewUse::Attachment);
    attachment.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.clearValue.depthStencil = {depth, 0};
    VkRenderingInfo info{VK_STRUCTURE_TYPE_RENDERING_INFO};
    // From (16, 32) to (80, 64) this gives offset (16, 32) and extent 64x32. The rectangle is used
    // as given, so it has to lie within the mip.
    info.renderArea = {{rect.minX, rect.minY}, {uint32_t(rect.maxX - rect.minX), uint32_t(rect.maxY - rect.minY)}};
    info.layerCount = 1;
    info.pDepthAttachment = &attachment;
    // The stencil keeps its texels: a load of the same view.
    VkRenderingAttachmentInfo stencil = attachment;
    stencil.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    if (GetFormatInfo(texture->m_Desc.format).hasStencil)
        info.pStencilAttachment = &stencil;
    // No draw is needed between the two calls, as the load and store operations do the clearing.
    // The instance ends here, so m_Rendering stays false.
    Vk().vkCmdBeginRendering(m_Current, &info);
    Vk().vkCmdEndRendering(m_Current);
}

// Hands out space in a mapped chunk for data that a later GPU copy reads, and returns the address
// to write to along with the buffer and offset for the copy. Chunks travel with the recording,
// because the copy reads them when it runs, not when it is recorded. Null means no space could be
// had.
void* CommandList::Upload(uint64_t size, VkBuffer& buffer, uint64_t& offset)
{
    // Rounded up to a multiple of 16 so that the next offset is aligned as well: 100 becomes 112,
    // and 112 stays 112.
    size = (size + 15) & ~uint64_t(15);
    // Just the newest chunk is tried. With 32 bytes left in it, a request of 48 takes a new chunk
    // and the 32 remain unused.
    if (m_Chunks.empty() || m_Chunks.back().used + size > m_Chunks.back().buffer->m_Desc.byteSize)
        m_Chunks.push_back(m_Device->TakeUploadChunk(size));
    UploadChunk& chunk = m_Chunks.back();
    if (!chunk.buffer)
        return nullptr;
    buffer = chunk.buffer->m_Buffer;
    offset = chunk.used;
    chunk.used += size;
    return static_cast<uint8_t*>(chunk.buffer->m_Mapped) + offset;
}

void CommandList::writeTexture(ITexture* dest, uint32_t arraySlice, uint32_t mipLevel, const void* data,
                               size_t rowPitch, size_t depthPitch)
{
    if (!Ready("writeTexture") || !CheckWriteTexture(Callback(), dest, arraySlice, mipLevel, data))
        return;
    auto* texture = static_cast<Texture*>(dest);
    const TextureDesc& desc = texture->m_Desc;
    const uint32_t width = MipExtent(desc.width, mipLevel);
    const uint32_t height = MipExtent(desc.height, mipLevel);
    const uint32_t depth = desc.dimension == TextureDimension::Texture3D ? MipExtent(desc.depth, mipLevel) : 1;
    // Source rows may be padded, while the upload is packed. At 100 texels of 4 bytes tightRow is
    // 400; a rowPitch of 512 moves the source by 512 and the target by 400 per row. A pitch of 0
    // means the source is packed too.
    const size_t tightRow = size_t(width) * GetFormatInfo(desc.format).bytesPerBlock;
    const size_t pitch = rowPitch ? rowPitch : tightRow;
    const size_t slicePitch = depthPitch ? depthPitch : pitch * height;
    VkBuffer buffer = VK_NULL_HANDLE;
    uint64_t offset = 0;
    // Space is taken before a state is changed, so a failed upload leaves the texture's tracking
    // as it was.
    auto* target = static_cast<uint8_t*>(Upload(uint64_t(tightRow) * height * depth, buffer, offset));
    if (!target)
        return;
    for (uint32_t z = 0; z < depth; ++z)
        for (uint32_t row = 0; row < height; ++row)
            std::memcpy(target + (size_t(z) * height + row) * tightRow,
                        static_cast<const uint8_t*>(data) + z * slicePitch + row * pitch, tightRow);
    EndRendering();
    RequireTexture(texture, {mipLevel, 1, arraySlice, 1}, ResourceStates::CopyDest);
    commitBarriers();
    VkBufferImageCopy region{};
    region.bufferOffset = offset;
    // A copy between buffer and image may name just one of depth and stencil, so stencil is taken
    // out and a depth-stencil texture gets its depth written.
    region.imageSubresource = {AspectOf(desc.format) & ~VK_IMAGE_ASPECT_STENCIL_BIT, mipLevel, arraySlice, 1};
    region.imageExtent = {width, height, depth};
    Vk().vkCmdCopyBufferToImage(m_Current, buffer, texture->m_Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
}

void CommandList::writeBuffer(IBuffer* bufferInterface, const void* data, size_t dataSize, uint64_t destOffsetBytes)
{
    if (!Ready("writeBuffer") || !CheckWriteBuffer(Callback(), bufferInterface, dataSize, destOffsetBytes) || dataSize == 0)
        return;
    auto* buffer = static_cast<Buffer*>(bufferInterface);
    EndRendering();
    RequireCopyDest(buffer, destOffsetBytes, dataSize);
    commitBarriers();
    // Small writes are stored in the command buffer itself, for which Vulkan wants size and offset
    // in multiples of 4. So 256 bytes at offset 8 go this way, while 10 bytes go through an upload
    // chunk.
    if (dataSize <= kInlineLimit && dataSize % 4 == 0 && destOffsetBytes % 4 == 0) {
        Vk().vkCmdUpdateBuffer(m_Current, buffer->m_Buffer, destOffsetBytes, dataSize, data);
        return;
    }
    VkBuffer source = VK_NULL_HANDLE;
    uint64_t offset = 0;
    void* target = Upload(dataSize, source, offset);
    if (!target)
        return;
    // The data is copied during the call, as vkCmdUpdateBuffer does too, so the caller may free it
    // on return.
    std::memcpy(target, data, dataSize);
    VkBufferCopy region{offset, destOffsetBytes, dataSize};
    Vk().vkCmdCopyBuffer(m_Current, source, buffer->m_Buffer, 1, &region);
}

void CommandList::copyTexture(IStagingTexture* dest, const TextureSlice& destSlice, ITexture* src,
                              const TextureSlice& srcSlice)
{
    if (!Ready("copyTexture") || !CheckCopyToStaging(Callback(), dest, destSlice, src, srcSlice))
        return;
    auto* texture = static_cast<Texture*>(src);
    auto* staging = static_cast<StagingTexture*>(dest);
    const TextureSlice s = srcSlice.resolve(texture->m_Desc);
    const TextureSlice d = destSlice.resolve(staging->m_Desc);
    EndRendering();
    // The staging texture has no tracked state, so nothing else would hold a reference to it. Its
    // data becomes visible to the host through the barrier that close records.
    Keep(staging);
    RequireTexture(texture, {s.mipLevel, 1, s.arraySlice, 1}, ResourceStates::CopySource);
    commitBarriers();
    const uint32_t bpp = GetFormatInfo(staging->m_Desc.format).bytesPerBlock;
    const uint32_t rowTexels = MipExtent(staging->m_Desc.width, d.mipLevel);
    VkBufferImageCopy region{};
    // With rows of 256 texels at 4 bytes, a destination of (8, 2) adds (2 * 256 + 8) * 4 = 2080
    // bytes to the start of the subresource.
    region.bufferOffset = staging->Offset(d.mipLevel, d.arraySlice) + (uint64_t(d.y) * rowTexels + d.x) * bpp;
    // The row length is that of the whole destination mip, not of the copied region, so the rows
    // of a partial copy land in their proper places.
    region.bufferRowLength = rowTexels;
    region.bufferImageHeight = MipExtent(staging->m_Desc.height, d.mipLevel);
    region.imageSubresource = {AspectOf(texture->m_Desc.format) & ~VK_IMAGE_ASPECT_STENCIL_BIT, s.mipLevel, s.arraySlice, 1};
    region.imageOffset = {int32_t(s.x), int32_t(s.y), int32_t(s.z)};
    region.imageExtent = {s.width, s.height, std::max(s.depth, 1u)};
    Vk().vkCmdCopyImageToBuffer(m_Current, texture->m_Image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, staging->m_Buffer, 1, &region);
}

void CommandList::copyTexture(ITexture* dest, const TextureSlice& destSlice, ITexture* src, const TextureSlice& srcSlice)
{
    if (!Ready("copyTexture") || !CheckCopyTexture(Callback(), dest, destSlice, src, srcSlice))
        return;
    auto* from = static_cast<Texture*>(src);
    auto* to = static_cast<Texture*>(dest);
    const TextureSlice s = srcSlice.resolve(from->m_Desc);
    const TextureSlice d = destSlice.resolve(to->m_Desc);
    EndRendering();
    RequireTexture(from, {s.mipLevel, 1, s.arraySlice, 1}, ResourceStates::CopySource);
    RequireTexture(to, {d.mipLevel, 1, d.arraySlice, 1}, ResourceStates::CopyDest);
    commitBarriers();
    VkImageCopy region{};
    region.srcSubresource = {AspectOf(from->m_Desc.format), s.mipLevel, s.arraySlice, 1};
    region.srcOffset = {int32_t(s.x), int32_t(s.y), int32_t(s.z)};
    region.dstSubresource = {AspectOf(to->m_Desc.format), d.mipLevel, d.arraySlice, 1};
    region.dstOffset = {int32_t(d.x), int32_t(d.y), int32_t(d.z)};
    // The source slice sets the size; of the destination slice the command uses just the mip,
    // array slice and offset.
    region.extent = {s.width, s.height, std::max(s.depth, 1u)};
    Vk().vkCmdCopyImage(m_Current, from->m_Image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, to->m_Image,
                        VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
}

void CommandList::beginTimerQuery(ITimerQuery* query)
{
    if (!Ready("beginTimerQuery") || !query)
        return;
    auto* timer = static_cast<TimerQuery*>(query);
    EndRendering();
    Keep(timer);
    // Marks the timer as begun but not yet carried by a submission; Submitted puts the real value
    // in its place.
    timer->m_Submission = kNotSubmitted;
    // Both timestamps must be reset before they are written again, and Vulkan forbids the reset
    // inside a rendering instance. That is why the instance is ended first and why endTimerQuery
    // has to follow this call.
    Vk().vkCmdResetQueryPool(m_Current, timer->m_Pool, 0, 2);
    Vk().vkCmdWriteTimestamp2(m_Current, VK_PIPELINE_STAGE_2_TOP_OF_PIPE_BIT, timer->m_Pool, 0);
}

void CommandList::endTimerQuery(ITimerQuery* query)
{
    if (!Ready("endTimerQuery") || !query)
        return;
    auto* timer = static_cast<TimerQuery*>(query);
    EndRendering();
    // Written once the commands before it have finished, so the difference between slots 1 and 0
    // spans the work recorded in between.
    Vk().vkCmdWriteTimestamp2(m_Current, VK_PIPELINE_STAGE_2_BOTTOM_OF_PIPE_BIT, timer->m_Pool, 1);
    // The query's result belongs to the submission that carries this list.
    m_TimerQueries.push_back(timer);
}

} // namespace rhi::vulkan
