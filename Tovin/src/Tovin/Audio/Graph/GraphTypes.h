#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The engine's own audio graph: f32 interleaved samples, nodes with buses, pulled once per device period.
namespace Tovin::Audio::Graph {

// Results of the layer's calls and of the file-system callbacks the decoder reads through.
enum class Result : int32_t {
    Success = 0,
    Error = -1,
    InvalidArgs = -2,
    AtEnd = -17,
    NotImplemented = -29,
};

enum class NodeState : uint32_t { Started = 0, Stopped = 1 };

// Node flags (NodeVTable::Flags).
enum NodeFlags : uint32_t {
    // One input and one output bus of the same channels; a node type without a routine hands input bus 0
    // on as output bus 0.
    Passthrough = 1u << 0,
    // Processed even when nothing is attached to its inputs.
    ContinuousProcessing = 1u << 1,
    // With ContinuousProcessing: an input bus with nothing attached reaches the callback as a null pointer.
    AllowNullInput = 1u << 2,
    // The routine reads its input buses itself (Node::PullInput), for as many frames as it needs; they reach
    // it as null pointers.
    PullsOwnInput = 1u << 3,
};

// Log levels of the layer's log callback.
enum class LogLevel : uint32_t { Error = 1, Warning = 2, Info = 3, Debug = 4 };

// "DEBUG", "INFO", "WARNING", "ERROR"; "" for another value.
const char* LogLevelName(uint32_t level);

// Periods longer than this are processed in pieces; node buffers hold this many frames.
constexpr uint32_t MaxPeriodFrames = 4096;
// The sample rates a sound may have: the decoder, which sizes its stream pages by the rate, refuses a file
// outside them, and the pack build refuses to pack one.
constexpr uint32_t MinSampleRate = 8000;
constexpr uint32_t MaxSampleRate = 384000;
constexpr uint32_t MaxBusesPerSide = 8;

inline void CopyFrames(float* dst, const float* src, uint64_t frames, uint32_t channels)
{
    if (dst != src)
        std::memmove(dst, src, size_t(frames) * channels * sizeof(float));
}

inline void SilenceFrames(float* dst, uint64_t frames, uint32_t channels)
{
    std::memset(dst, 0, size_t(frames) * channels * sizeof(float));
}

// Process-wide allocation record handed to every init and uninit call; all null means malloc/realloc/free.
struct AllocationCallbacks {
    void* UserData = nullptr;
    void* (*Malloc)(size_t size, void* userData) = nullptr;
    void* (*Realloc)(void* pointer, size_t size, void* userData) = nullptr;
    void (*Free)(void* pointer, void* userData) = nullptr;
};

void* Allocate(const AllocationCallbacks* callbacks, size_t bytes);
void Free(const AllocationCallbacks* callbacks, void* pointer);

} // namespace Tovin::Audio::Graph
