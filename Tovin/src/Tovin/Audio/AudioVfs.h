#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Tovin/Audio/Graph/VfsCallbacks.h"
#include "Tovin/Audio/Spatial/JPLStreamReader.h"

namespace Tovin::Audio {

// The file system the audio graph opens sounds through: names are the decimal text of an audio asset's
// handle, read out of the sound bank (or, outside the player, the asset's file). The callbacks run on the
// thread that opens, decodes or streams a sound; the two callables must be safe there.
struct AudioVfs : Graph::VfsCallbacks { // the graph hands the callbacks this record
    Graph::AllocationCallbacks Allocation;
    std::function<std::unique_ptr<JPL::StreamReader>(const char* name)> OpenReader; // null: no such file
    std::function<uint64_t(const char* name)> FileSize;

    // Fills the callbacks.
    AudioVfs();

    // One open file: its reader and its size in bytes, fixed at open.
    struct File {
        std::unique_ptr<JPL::StreamReader> Reader;
        uint64_t Size = 0;
    };
};

} // namespace Tovin::Audio
