#pragma once

#include <cstddef>
#include <cstdint>

namespace Tovin::Audio {

// The process-wide count of bytes that audio buffers hold (any thread).
void TrackAllocatedBytes(size_t bytes);
// Subtracts the buffer's bytes from the count and frees it (allocated with TrackedAllocate).
void TrackedFree(float* buffer, size_t elementCount);
// A zeroed float buffer of elementCount, counted.
float* TrackedAllocate(size_t elementCount);
uint64_t GetTrackedBytes();

} // namespace Tovin::Audio
