/*
 * Names log levels and routes the graph's heap memory through the caller's callbacks or the C
 * heap.
 */
#include "Tovin/Audio/Graph/GraphTypes.h"

#include <cstdlib>

namespace Tovin::Audio::Graph {

const char* LogLevelName(uint32_t level)
{
    switch (LogLevel(level)) {
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Info: return "INFO";
        case LogLevel::Warning: return "WARNING";
        case LogLevel::Error: return "ERROR";
    }
    return "";
}

// Malloc and Free are tested separately, so a record must set both or neither; otherwise memory is
// released by a different heap.
void* Allocate(const AllocationCallbacks* callbacks, size_t bytes)
{
    if (callbacks && callbacks->Malloc)
        return callbacks->Malloc(bytes, callbacks->UserData);
    return std::malloc(bytes);
}

void Free(const AllocationCallbacks* callbacks, void* pointer)
{
    if (!pointer)
        return;
    if (callbacks && callbacks->Free)
        callbacks->Free(pointer, callbacks->UserData);
    else
        std::free(pointer);
}

} // namespace Tovin::Audio::Graph
