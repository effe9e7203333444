/*
 * Packs deferred calls into one fixed memory block and later runs them front to back. The
 * allocating methods write a header with the function pointer and payload size, then hand the
 * payload to the caller. The executing methods walk the same headers, using the stored size to
 * find the next record. Both paths share the write pointer and the count, and rewinding these two
 * is all it takes to empty the queue.
 */
#include "Tovin/Renderer/RenderCommandQueue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Tovin/Core/Verify.h"

namespace Tovin {

static_assert(alignof(std::max_align_t) >= 16, "command blocks rely on 16-byte aligned allocations");

RenderCommandQueue::RenderCommandQueue()
{
    // calloc hands out zeroed pages lazily, so an idle queue costs no resident memory.
    m_CommandBuffer = static_cast<uint8_t*>(std::calloc(Capacity, 1));
    TV_CORE_VERIFY(m_CommandBuffer, "Cannot allocate a render command queue of {} bytes", Capacity);
    m_CommandBufferPtr = m_CommandBuffer;
    m_CommandBufferEnd = m_CommandBuffer + Capacity;
}

RenderCommandQueue::~RenderCommandQueue()
{
    std::free(m_CommandBuffer);
}

void* RenderCommandQueue::Allocate(RenderCommandFn fn, uint32_t size)
{
    std::lock_guard lock(m_Mutex);
    return AllocateUnlocked(fn, size);
}

void* RenderCommandQueue::AllocateConstructed(RenderCommandFn fn, uint32_t size, void (*construct)(void* storage, void* source), void* source)
{
    std::lock_guard lock(m_Mutex);
    void* storage = AllocateUnlocked(fn, size);
    // A full queue yields null, so construct must not run; the source object is then left
    // untouched.
    if (storage)
        construct(storage, source);
    return storage;
}

void* RenderCommandQueue::AllocateUnlocked(RenderCommandFn fn, uint32_t size)
{
    // A 13-byte payload pads to 16 and takes 32 bytes with its header; an empty payload takes the
    // 16 header bytes alone.
    uint64_t padded = PaddedSize(size);
    uint64_t needed = padded + RecordHeaderSize;
    uint64_t remaining = uint64_t(m_CommandBufferEnd - m_CommandBufferPtr);
    if (needed > remaining) {
        TV_CORE_ERROR("RenderCommandQueue::Allocate - Command buffer overflow! Needed {} bytes, only {} remaining. Commands queued: {}",
                      needed, remaining, m_CommandCount);
        return nullptr;
    }

    std::memcpy(m_CommandBufferPtr, &fn, sizeof(fn));
    std::memcpy(m_CommandBufferPtr + 8, &size, sizeof(size));
    uint8_t* payload = m_CommandBufferPtr + RecordHeaderSize;
    m_CommandBufferPtr = payload + padded;
    m_CommandCount++;
    return payload;
}

// Runs without m_Mutex because a running command may call Allocate on this queue, and relocking a
// std::mutex on the same thread is undefined behaviour.
void RenderCommandQueue::Execute()
{
    ExecuteUnlocked();
}

void RenderCommandQueue::ExecuteExclusive()
{
    std::lock_guard lock(m_Mutex);
    ExecuteUnlocked();
}

void RenderCommandQueue::ExecuteUnlocked()
{
    uint8_t* record = m_CommandBuffer;
    // The count is read before every record: commands may append to this queue while it runs.
    for (uint32_t i = 0; i < m_CommandCount; i++) {
        RenderCommandFn fn;
        uint32_t size;
        std::memcpy(&fn, record, sizeof(fn));
        std::memcpy(&size, record + 8, sizeof(size));
        TV_CORE_VERIFY(fn, "Render command {} has no function", i);
        try {
            fn(record + RecordHeaderSize);
        } catch (...) {
            // The queue is left empty so no record runs twice; the commands after this one are
            // dropped without being destroyed (the caller ends the process).
            m_CommandBufferPtr = m_CommandBuffer;
            m_CommandCount = 0;
            throw;
        }
        // Must apply the same padding as AllocateUnlocked, or the next header would be read from
        // the wrong address.
        record += RecordHeaderSize + PaddedSize(size);
    }

    m_LastCommandCount = m_CommandCount;
    m_PeakCommandCount = std::max(m_PeakCommandCount, m_LastCommandCount);
    // Has to precede the rewind below, since GetBytesUsed is derived from the write pointer.
    m_LastBytesUsed = GetBytesUsed();
    m_PeakBytesUsed = std::max(m_PeakBytesUsed, m_LastBytesUsed);

    m_CommandBufferPtr = m_CommandBuffer;
    m_CommandCount = 0;
}

} // namespace Tovin
