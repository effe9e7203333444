#pragma once

#include <atomic>
#include <cstdint>

namespace Tovin {

// A count that every bindable resource advances when it makes, re-makes or drops its GPU object: images (and
// so the textures over them), samplers and storage buffers. A descriptor set manager that reads the same count
// as at its last full check knows that none of its inputs resolves to another GPU object since. Any thread.
class ResourceGeneration {
public:
    static uint64_t Get() { return s_Generation.load(std::memory_order_acquire); }
    static void Advance() { s_Generation.fetch_add(1, std::memory_order_acq_rel); }

private:
    static inline std::atomic<uint64_t> s_Generation = 1;
};

} // namespace Tovin
