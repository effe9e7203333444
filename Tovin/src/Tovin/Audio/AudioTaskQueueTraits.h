#pragma once

#include <cstddef>

#include <concurrentqueue/concurrentqueue.h>

namespace Tovin::Audio {

// The audio thread's job queue. With the default index of 32 blocks a producer that would have to grow it
// is refused after 1,024 waiting jobs; 512 index entries let each producer hold the whole capacity.
struct TaskQueueTraits : moodycamel::ConcurrentQueueDefaultTraits {
    static const size_t EXPLICIT_INITIAL_INDEX_SIZE = 512;
    static const size_t IMPLICIT_INITIAL_INDEX_SIZE = 512;
};

} // namespace Tovin::Audio
