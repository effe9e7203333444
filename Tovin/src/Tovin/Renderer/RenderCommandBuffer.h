#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/CommandList.h"
#include "Tovin/RHI/StaticVector.h"

namespace Tovin {

// The seven pipeline statistics of one frame slot, in the order the GPU reports them.
struct PipelineStatistics {
    uint64_t InputAssemblyVertices = 0;
    uint64_t InputAssemblyPrimitives = 0;
    uint64_t VertexShaderInvocations = 0;
    uint64_t ClippingInvocations = 0;
    uint64_t ClippingPrimitives = 0;
    uint64_t FragmentShaderInvocations = 0;
    uint64_t ComputeShaderInvocations = 0;
};

// A ring of command lists, one per frame slot (at most 3), with the graphics and compute state that
// the pass and draw commands fill, and optional GPU timings. Begin/End/Submit queue the render-thread
// steps RT_Begin/RT_End/RT_Submit; every RT_ operation runs on the render thread (or inline).
class RenderCommandBuffer : public RefCounted {
public:
    static constexpr uint32_t MaxSlots = 3;

    // count 0: one slot per frame in flight. The renderer's device must exist.
    static Ref<RenderCommandBuffer> Create(uint32_t count = 0, const std::string& debugName = "", bool enableQueries = false);

    RenderCommandBuffer(uint32_t count, bool enableQueries, const std::string& debugName);
    ~RenderCommandBuffer() override;

    void Begin();
    void End();
    void Submit();

    void RT_Begin();
    void RT_End();
    void RT_Submit();

    void RT_BeginDebugMarker(const std::string& name);
    void RT_EndDebugMarker();
    // Named GPU timing sections; they nest. Nothing happens without queries.
    void RT_BeginTimerQuery(const std::string& name);
    void RT_EndTimerQuery();

    void RT_SetGraphicsState();
    void RT_SetComputeState();

    rhi::ICommandList* GetActiveCommandList() const { return m_ActiveCommandList.Get(); }
    rhi::GraphicsState& GetGraphicsState() { return m_GraphicsState; }
    rhi::ComputeState& GetComputeState() { return m_ComputeState; }

    // The graphics queue waits on this binary semaphore before the next submission, which consumes it.
    void SetWaitSemaphore(rhi::Object semaphore) { m_WaitSemaphore = semaphore; }

    // Milliseconds of the slot's last measured frame; 0 without queries. Safe from any thread.
    float GetExecutionGPUTime(uint32_t frameIndex) const;
    // Smoothed milliseconds per named section (render thread).
    const std::unordered_map<std::string, float>& GetNamedTimings() const { return m_NamedTimings; }
    // Milliseconds per named section of the last frame measured, unsmoothed (render thread).
    const std::unordered_map<std::string, float>& GetLatestNamedTimings() const { return m_LatestNamedTimings; }
    const PipelineStatistics& GetPipelineStatistics(uint32_t slot) const { return m_PipelineStatistics[slot]; }

    uint32_t GetSlotCount() const { return uint32_t(m_CommandLists.size()); }
    uint32_t GetFrameSlot() const { return m_FrameSlot; }
    bool IsQueriesEnabled() const { return m_QueriesEnabled; }
    const std::string& GetDebugName() const { return m_DebugName; }

    // The process-wide mutex around every use of the graphics queue.
    static void LockQueueMutex();
    static void UnlockQueueMutex();

private:
    uint32_t CurrentSlot() const;
    void DestroyStatisticsPools();

    // The renderer's device when the buffer was made; it outlives every renderer object.
    rhi::IDevice* m_Device = nullptr;
    rhi::StaticVector<rhi::CommandListHandle, MaxSlots> m_CommandLists;
    rhi::StaticVector<rhi::TimerQueryHandle, MaxSlots> m_FrameTimerQueries;
    std::array<std::atomic<float>, MaxSlots> m_GPUExecutionTimes {};
    bool m_QueriesEnabled = false;
    std::string m_DebugName;
    rhi::CommandListHandle m_ActiveCommandList;
    rhi::TimerQueryHandle m_ActiveFrameTimerQuery;
    uint32_t m_FrameSlot = 0;
    bool m_Recorded = false;
    bool m_FrameTimerBegun = false;
    rhi::Object m_WaitSemaphore;
    rhi::GraphicsState m_GraphicsState;
    rhi::ComputeState m_ComputeState;
    std::string m_LastEndedTimerQuery;
    std::array<std::unordered_map<std::string, rhi::TimerQueryHandle>, MaxSlots> m_NamedTimerQueries;
    std::unordered_map<std::string, float> m_NamedTimings;
    std::unordered_map<std::string, float> m_LatestNamedTimings;
    std::vector<std::string> m_OpenTimerQueries;
    std::array<PipelineStatistics, MaxSlots> m_PipelineStatistics {};
    uint32_t m_PipelineStatisticsCount = 0;
    // Native query pools, one per slot; only on a Vulkan device with queries enabled.
    std::vector<uint64_t> m_PipelineStatisticsPools;
    rhi::Object m_NativeDevice;
};

} // namespace Tovin
