#pragma once

#include <memory_resource>

namespace JPL {

// The layer's containers' memory: blocks aligned to at most 16 bytes from malloc, larger alignments from
// aligned_alloc.
class PmrMallocResource : public std::pmr::memory_resource {
public:
    // The process-wide instance.
    static PmrMallocResource& Get();

private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* pointer, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

} // namespace JPL
