/*
 * Allocates and frees float buffers while keeping one atomic byte total for them.
 */
#include "Tovin/Audio/DSP/AudioAllocation.h"

#include <atomic>
#include <new>

namespace Tovin::Audio {

namespace {
std::atomic<uint64_t> s_TrackedBytes{0};
} // namespace

void TrackAllocatedBytes(size_t bytes)
{
    // Relaxed order is enough for a plain total, as no other data is published through it.
    s_TrackedBytes.fetch_add(bytes, std::memory_order_relaxed);
}

void TrackedFree(float* buffer, size_t elementCount)
{
    if (!buffer)
        return;
    // The count must match the allocation: 256 floats added 1,024 bytes.
    s_TrackedBytes.fetch_sub(elementCount * sizeof(float), std::memory_order_relaxed);
    delete[] buffer;
}

float* TrackedAllocate(size_t elementCount)
{
    if (elementCount == 0)
        return nullptr;
    float* buffer = new float[elementCount]();
    TrackAllocatedBytes(elementCount * sizeof(float));
    return buffer;
}

uint64_t GetTrackedBytes()
{
    return s_TrackedBytes.load(std::memory_order_relaxed);
}

} // namespace Tovin::Audio
