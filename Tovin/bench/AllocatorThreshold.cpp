#include <malloc.h>

// Both benchmark programs fix the allocator's mmap threshold at its default before any benchmark runs. Left to
// itself, glibc raises the threshold to the size of the largest mapped block freed so far, so whether a later
// benchmark's large blocks come from reused heap pages or from fresh zeroed mappings would depend on which
// benchmarks ran before it: a 16 MiB texture upload took 5 ms after the Vulkan benchmarks and 45 ms alone.
namespace {
constexpr int kDefaultMmapThreshold = 128 * 1024;
[[maybe_unused]] const bool s_ThresholdFixed = mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold) == 1;
} // namespace
