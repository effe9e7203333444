/*
 * Records GPU work into one command list per frame slot and submits it to the graphics queue,
 * optionally measuring GPU times and pipeline statistics. Begin, End and Submit queue their RT_
 * counterparts, which must run in that order: the first picks a slot and opens its list, the
 * second closes it, the third executes it. Timer results are collected when a slot comes round
 * again, because the GPU has not finished them at submission. Queue access is serialized by one
 * mutex shared by all instances.
 */
#include "Tovin/Renderer/RenderCommandBuffer.h"

#include <mutex>

#include <vulkan/vulkan.hpp>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"

namespace Tovin {

namespace {

// Vulkan wants access to a queue synchronized by the caller. The mutex is not recursive: a thread
// holding it through LockQueueMutex would deadlock in RT_Submit or in DestroyStatisticsPools when
// pools exist.
std::mutex s_QueueMutex;

// Input-assembly vertices and primitives, vertex-shader, clipping invocations and primitives,
// fragment-shader and compute-shader invocations.
constexpr VkQueryPipelineStatisticFlags kStatisticsMask = 0x4E7;
// Must equal the number of bits set in the mask: 0x4E7 = 0x400 + 0xE0 + 0x07 has 1 + 3 + 3 = 7.
constexpr uint32_t kStatisticsCount = 7;
// Query results are written straight over the struct as 64-bit values, so its fields must follow
// the order of the mask bits, lowest first.
static_assert(sizeof(PipelineStatistics) == kStatisticsCount * sizeof(uint64_t));

// Calls go through the Vulkan-Hpp default dispatcher, whose function pointers must have been
// loaded before.
auto& Vk() { return VULKAN_HPP_DEFAULT_DISPATCHER; }

VkDevice NativeDevice(rhi::Object device) { return device.as<VkDevice_T>(); }

} // namespace

// The constructor takes the last two arguments in the opposite order.
Ref<RenderCommandBuffer> RenderCommandBuffer::Create(uint32_t count, const std::string& debugName, bool enableQueries)
{
    return Ref<RenderCommandBuffer>::Create(count, enableQueries, debugName);
}

RenderCommandBuffer::RenderCommandBuffer(uint32_t count, bool enableQueries, const std::string& debugName)
    : m_QueriesEnabled(enableQueries), m_DebugName(debugName)
{
    // Zero asks for one slot per frame in flight; the range check below then covers the configured
    // value too.
    if (count == 0)
        count = Renderer::GetConfig().FramesInFlight;
    TV_CORE_VERIFY(count >= 1 && count <= MaxSlots, "RenderCommandBuffer '{}': {} frame slots, at most {} are possible", debugName, count,
                   MaxSlots);
    rhi::IDevice* device = Renderer::GetDevice();
    TV_CORE_VERIFY(device, "RenderCommandBuffer '{}' needs a graphics device", debugName);
    m_Device = device;

    for (uint32_t slot = 0; slot < count; slot++)
        m_CommandLists.push_back(device->createCommandList());

    // Leaves the timer and pool lists empty, which later code tests before using them.
    if (!m_QueriesEnabled)
        return;
    for (uint32_t slot = 0; slot < count; slot++)
        m_FrameTimerQueries.push_back(device->createTimerQuery());
    m_PipelineStatisticsCount = kStatisticsCount;

    // Pipeline statistics need the native Vulkan device; other devices have none to give.
    m_NativeDevice = device->getNativeObject(rhi::ObjectTypes::VK_Device);
    if (!m_NativeDevice)
        return;
    VkQueryPoolCreateInfo info {};
    info.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
    info.queryType = VK_QUERY_TYPE_PIPELINE_STATISTICS;
    info.queryCount = m_PipelineStatisticsCount;
    info.pipelineStatistics = kStatisticsMask;
    for (uint32_t slot = 0; slot < count; slot++) {
        VkQueryPool pool = VK_NULL_HANDLE;
        Vk().vkCreateQueryPool(NativeDevice(m_NativeDevice), &info, nullptr, &pool);
        // A failed creation still adds its null handle, so that pool indices keep matching slot
        // indices; the users of a pool test it for null.
        m_PipelineStatisticsPools.push_back(uint64_t(pool));
    }
}

RenderCommandBuffer::~RenderCommandBuffer() { DestroyStatisticsPools(); }

void RenderCommandBuffer::DestroyStatisticsPools()
{
    if (m_PipelineStatisticsPools.empty())
        return;
    {
        // Submitted work may still use the pools, so the device must be idle before they are
        // destroyed. Waiting for the device touches its queues, hence the lock.
        std::lock_guard lock(s_QueueMutex);
        // A lost device fails the wait; the pools are destroyed all the same.
        const VkResult result = Vk().vkDeviceWaitIdle(NativeDevice(m_NativeDevice));
        if (result != VK_SUCCESS)
            TV_CORE_ERROR("RenderCommandBuffer '{}': vk::Device::waitIdle: {}", m_DebugName, vk::to_string(vk::Result(result)));
    }
    for (uint64_t pool : m_PipelineStatisticsPools)
        if (pool)
            Vk().vkDestroyQueryPool(NativeDevice(m_NativeDevice), VkQueryPool(pool), nullptr);
    m_PipelineStatisticsPools.clear();
}

void RenderCommandBuffer::Begin()
{
    // The captured Ref keeps this object alive until the queued callable has run, even if the
    // caller drops its own.
    Renderer::Submit([instance = Ref<RenderCommandBuffer>(this)]() { instance->RT_Begin(); });
}

void RenderCommandBuffer::End()
{
    Renderer::Submit([instance = Ref<RenderCommandBuffer>(this)]() { instance->RT_End(); });
}

void RenderCommandBuffer::Submit()
{
    Renderer::Submit([instance = Ref<RenderCommandBuffer>(this)]() { instance->RT_Submit(); });
}

// A single-slot buffer (uploads from any thread) never asks for the render thread's index.
uint32_t RenderCommandBuffer::CurrentSlot() const
{
    // With 3 slots, frame index 5 uses slot 2.
    return GetSlotCount() == 1 ? 0 : Renderer::RT_GetCurrentFrameIndex() % GetSlotCount();
}

void RenderCommandBuffer::RT_Begin()
{
    // Stored so that RT_End and RT_Submit work on the list opened here instead of computing the
    // slot again.
    m_FrameSlot = CurrentSlot();
    m_Recorded = true;
    m_ActiveCommandList = m_CommandLists[m_FrameSlot];
    m_ActiveCommandList->open();

    if (m_QueriesEnabled) {
        rhi::IDevice* device = m_Device;
        m_ActiveFrameTimerQuery = m_FrameTimerQueries[m_FrameSlot];
        // Reads the result of the slot's previous use before the reset discards it, converting
        // seconds to milliseconds. If the GPU has not finished, the older time stays.
        if (device->pollTimerQuery(m_ActiveFrameTimerQuery))
            m_GPUExecutionTimes[m_FrameSlot].store(device->getTimerQueryTime(m_ActiveFrameTimerQuery) * 1000.f, std::memory_order_relaxed);
        device->resetTimerQuery(m_ActiveFrameTimerQuery);
        m_ActiveCommandList->beginTimerQuery(m_ActiveFrameTimerQuery);
        m_FrameTimerBegun = true;

        for (auto& [name, query] : m_NamedTimerQueries[m_FrameSlot]) {
            if (!device->pollTimerQuery(query))
                continue;
            const float time = device->getTimerQueryTime(query) * 1000.f;
            m_LatestNamedTimings[name] = time;
            // The first sample is taken as it is; later ones move the average by a tenth, so 10 ms
            // followed by 20 ms gives 11 ms. The latest raw time is kept separately.
            auto [entry, inserted] = m_NamedTimings.try_emplace(name, time);
            if (!inserted)
                entry->second = float(double(entry->second) * 0.9 + double(time) * 0.1);
        }
    }

    RT_BeginDebugMarker(m_DebugName);

    if (!m_PipelineStatisticsPools.empty()) {
        auto commandBuffer = m_ActiveCommandList->getNativeObject(rhi::ObjectTypes::VK_CommandBuffer).as<VkCommandBuffer_T>();
        const VkQueryPool pool = VkQueryPool(m_PipelineStatisticsPools[m_FrameSlot]);
        if (commandBuffer && pool) {
            // Vulkan requires a query to be reset before it is begun again. Only query 0 is used,
            // and its one result holds all seven counters.
            Vk().vkCmdResetQueryPool(commandBuffer, pool, 0, m_PipelineStatisticsCount);
            Vk().vkCmdBeginQuery(commandBuffer, pool, 0, 0);
        }
    }
}

void RenderCommandBuffer::RT_End()
{
    // Closes the marker opened in RT_Begin and needs the active list, so it comes before the list
    // is closed and cleared.
    RT_EndDebugMarker();
    if (m_QueriesEnabled) {
        if (m_FrameTimerBegun)
            m_ActiveCommandList->endTimerQuery(m_ActiveFrameTimerQuery);
        m_FrameTimerBegun = false;
        if (!m_PipelineStatisticsPools.empty()) {
            auto commandBuffer = m_ActiveCommandList->getNativeObject(rhi::ObjectTypes::VK_CommandBuffer).as<VkCommandBuffer_T>();
            const VkQueryPool pool = VkQueryPool(m_PipelineStatisticsPools[m_FrameSlot]);
            if (commandBuffer && pool)
                Vk().vkCmdEndQuery(commandBuffer, pool, 0);
        }
        m_ActiveFrameTimerQuery = nullptr;
    }
    m_ActiveCommandList->close();
    // From here on, helpers that record into the active list fail their check until the next
    // RT_Begin.
    m_ActiveCommandList = nullptr;
}

void RenderCommandBuffer::RT_Submit()
{
    TV_CORE_TRACE_TAG("Renderer", "Submitting Render Command Buffer {}", m_DebugName);
    // The flag is set by RT_Begin and cleared after execution, so a second submission of the same
    // recording is refused.
    if (!m_Recorded) {
        TV_CORE_ERROR("RenderCommandBuffer::RT_Submit called without RT_Begin/RT_End for '{}'", m_DebugName);
        return;
    }
    // Names left open are dropped so that an RT_EndTimerQuery in the next recording cannot pair
    // with them.
    if (m_QueriesEnabled && !m_OpenTimerQueries.empty()) {
        TV_CORE_WARN("Mismatched timer queries '{}'!", m_OpenTimerQueries.front());
        m_OpenTimerQueries.clear();
    }

    rhi::ICommandList* list = m_CommandLists[m_FrameSlot];
    rhi::IDevice* device = m_Device;
    {
        std::lock_guard lock(s_QueueMutex);
        // The wait applies to the next submission on the queue, so it shares the lock with the
        // execution; otherwise another buffer's work could take it. It is cleared after one use.
        if (m_WaitSemaphore) {
            device->queueWaitForSemaphore(rhi::CommandQueue::Graphics, m_WaitSemaphore, 0);
            m_WaitSemaphore = {};
        }
        device->executeCommandLists(&list, 1, rhi::CommandQueue::Graphics);
    }
    m_Recorded = false;

    if (!m_PipelineStatisticsPools.empty() && m_PipelineStatisticsPools[m_FrameSlot]) {
        // Without the wait flag: results not yet available leave the previous values.
        Vk().vkGetQueryPoolResults(NativeDevice(m_NativeDevice), VkQueryPool(m_PipelineStatisticsPools[m_FrameSlot]), 0, 1,
                                   sizeof(PipelineStatistics), &m_PipelineStatistics[m_FrameSlot], sizeof(uint64_t),
                                   VK_QUERY_RESULT_64_BIT);
    }
}

void RenderCommandBuffer::RT_BeginDebugMarker(const std::string& name)
{
    TV_CORE_VERIFY(m_ActiveCommandList, "RenderCommandBuffer '{}': no command list is being recorded", m_DebugName);
    m_ActiveCommandList->beginMarker(name.c_str());
}

void RenderCommandBuffer::RT_EndDebugMarker()
{
    TV_CORE_VERIFY(m_ActiveCommandList, "RenderCommandBuffer '{}': no command list is being recorded", m_DebugName);
    m_ActiveCommandList->endMarker();
}

void RenderCommandBuffer::RT_BeginTimerQuery(const std::string& name)
{
    if (!m_QueriesEnabled)
        return;
    TV_CORE_VERIFY(m_ActiveCommandList, "RenderCommandBuffer '{}': no command list is being recorded", m_DebugName);
    rhi::IDevice* device = m_Device;
    // Each slot has its own query per name, so a section can be timed again while an earlier
    // frame's result is pending. The lookup adds an empty entry on first use, filled just below.
    rhi::TimerQueryHandle& query = m_NamedTimerQueries[CurrentSlot()][name];
    if (!query)
        query = device->createTimerQuery();
    if (!query) {
        TV_CORE_ERROR("Failed to create timer query for '{}'!", name);
        return;
    }
    device->resetTimerQuery(query);
    // The marker names the section in captures and traces, which see the query only as an object.
    m_ActiveCommandList->beginMarker(name.c_str());
    m_ActiveCommandList->beginTimerQuery(query);
    // Open names form a stack, which lets timed sections nest.
    m_OpenTimerQueries.push_back(name);
}

void RenderCommandBuffer::RT_EndTimerQuery()
{
    if (!m_QueriesEnabled)
        return;
    if (m_OpenTimerQueries.empty()) {
        TV_CORE_WARN("Mismatched GPU Queries!, last was {}", m_LastEndedTimerQuery);
        return;
    }
    // Ends the section begun last: after beginning A and then B, the first call ends B and the
    // second ends A.
    const std::string name = std::move(m_OpenTimerQueries.back());
    m_OpenTimerQueries.pop_back();
    // Looks in the current slot, so a section must begin and end within the same frame index.
    auto& queries = m_NamedTimerQueries[CurrentSlot()];
    auto it = queries.find(name);
    if (it == queries.end() || !it->second) {
        TV_CORE_ERROR("Mismatched GPU Queries! {}", name);
        return;
    }
    TV_CORE_VERIFY(m_ActiveCommandList, "RenderCommandBuffer '{}': no command list is being recorded", m_DebugName);
    // The query ends before the marker, the reverse of the order in RT_BeginTimerQuery.
    m_ActiveCommandList->endTimerQuery(it->second);
    m_ActiveCommandList->endMarker();
    m_LastEndedTimerQuery = name;
}

// Applies the state held in m_GraphicsState at the moment of the call, so it has to be filled in
// beforehand.
void RenderCommandBuffer::RT_SetGraphicsState()
{
    TV_CORE_VERIFY(m_ActiveCommandList, "RenderCommandBuffer '{}': no command list is being recorded", m_DebugName);
    m_ActiveCommandList->setGraphicsState(m_GraphicsState);
}

void RenderCommandBuffer::RT_SetComputeState()
{
    TV_CORE_VERIFY(m_ActiveCommandList, "RenderCommandBuffer '{}': no command list is being recorded", m_DebugName);
    m_ActiveCommandList->setComputeState(m_ComputeState);
}

// Gives milliseconds from the slot's last finished measurement, not from the frame being recorded.
// Any index is accepted, as it wraps by the slot count; the early return also keeps that count
// from being zero.
float RenderCommandBuffer::GetExecutionGPUTime(uint32_t frameIndex) const
{
    if (!m_QueriesEnabled || m_FrameTimerQueries.empty())
        return 0.f;
    return m_GPUExecutionTimes[frameIndex % m_FrameTimerQueries.size()].load(std::memory_order_relaxed);
}

// Lets code outside this class use the queue without colliding with submissions here. The thread
// that locks must also unlock, and must not submit through this class in between.
void RenderCommandBuffer::LockQueueMutex() { s_QueueMutex.lock(); }
void RenderCommandBuffer::UnlockQueueMutex() { s_QueueMutex.unlock(); }

} // namespace Tovin
