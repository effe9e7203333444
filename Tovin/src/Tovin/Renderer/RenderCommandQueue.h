#pragma once

#include <cstdint>
#include <mutex>

#include "Tovin/Renderer/RenderCommand.h"

namespace Tovin {

// A fixed 10 MiB block of command records, run in the order they were allocated.
//
// Record layout (offsets from the record start): 0 the RenderCommandFn, 8 the u32 payload size as
// passed to Allocate, 12 unused, 16 the payload, padded to a multiple of 8. Records lie back to back,
// so every payload is 8-byte aligned.
//
// Allocate may be called from any thread at once. Execute takes no lock unless asked to: the owner
// guarantees that nobody allocates into a queue from another thread while it executes it.
class RenderCommandQueue {
public:
    static constexpr uint64_t Capacity = 10 * 1024 * 1024;
    static constexpr uint64_t RecordHeaderSize = 16;

    RenderCommandQueue();
    // Pending records are dropped without running or destroying them.
    ~RenderCommandQueue();

    RenderCommandQueue(const RenderCommandQueue&) = delete;
    RenderCommandQueue& operator=(const RenderCommandQueue&) = delete;

    // Returns the payload address of a new record, or null (after logging the overflow) when the block
    // has no room; the queue is then unchanged.
    void* Allocate(RenderCommandFn fn, uint32_t size);
    // Allocates and fills the payload under the allocation mutex, so an ExecuteExclusive on another
    // thread never sees a record whose payload is not built yet.
    void* AllocateConstructed(RenderCommandFn fn, uint32_t size, void (*construct)(void* storage, void* source), void* source);

    // Runs every record in order, including records that the running commands append to this queue,
    // then empties the queue and updates the statistics. A command that throws empties the queue and
    // the exception leaves Execute; the statistics keep the previous run.
    void Execute();
    // Execute while holding the allocation mutex for the whole run, so that another thread's Allocate
    // waits until the queue is empty again instead of racing the reset. The running commands must not
    // allocate into this queue.
    void ExecuteExclusive();

    static constexpr uint64_t PaddedSize(uint64_t size) { return (size + 7) & ~uint64_t(7); }

    uint32_t GetCommandCount() const { return m_CommandCount; }
    uint64_t GetBytesUsed() const { return uint64_t(m_CommandBufferPtr - m_CommandBuffer); }
    uint32_t GetLastCommandCount() const { return m_LastCommandCount; }
    uint32_t GetPeakCommandCount() const { return m_PeakCommandCount; }
    uint64_t GetLastBytesUsed() const { return m_LastBytesUsed; }
    uint64_t GetPeakBytesUsed() const { return m_PeakBytesUsed; }

private:
    void ExecuteUnlocked();

    uint8_t* m_CommandBuffer = nullptr;
    uint8_t* m_CommandBufferPtr = nullptr;
    uint8_t* m_CommandBufferEnd = nullptr;
    uint32_t m_CommandCount = 0;
    void* AllocateUnlocked(RenderCommandFn fn, uint32_t size);

    std::mutex m_Mutex;

    uint32_t m_LastCommandCount = 0;
    uint32_t m_PeakCommandCount = 0;
    uint64_t m_LastBytesUsed = 0;
    uint64_t m_PeakBytesUsed = 0;
};

} // namespace Tovin
