#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace Tovin {

// Writes captured frames as PNGs (WriteFramePng) on worker threads of its own, taken up in the order they were
// handed in, so a frame's encoding does not hold back the thread that presents it. A full-size frame encodes in
// about a tenth of the time the CPU rasteriser draws one, so one worker keeps up; a second covers a frame whose
// encoding the machine's load stretches. Each frame's bytes belong to the writer from Write on; at most
// `maxQueued` frames wait, and Write blocks while that many do. The destructor waits until every frame handed in
// is written.
class FrameCaptureWriter {
public:
    explicit FrameCaptureWriter(uint32_t workers = 2, size_t maxQueued = 4);
    ~FrameCaptureWriter();
    FrameCaptureWriter(const FrameCaptureWriter&) = delete;
    FrameCaptureWriter& operator=(const FrameCaptureWriter&) = delete;

    // A block of at least `size` bytes to fill, one the worker has finished with when there is one.
    std::vector<uint8_t> TakeBlock(size_t size);
    // Queues `rgba` (tight rows of width * 4 bytes) for `path`. The written PNG is opaque: a presented image
    // is shown so whatever its alpha holds.
    void Write(std::filesystem::path path, uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
    // Returns once every frame queued so far is written.
    void Flush();

private:
    struct Frame {
        std::filesystem::path Path;
        uint32_t Width = 0;
        uint32_t Height = 0;
        std::vector<uint8_t> Pixels;
    };
    void Run();

    const size_t m_MaxQueued;
    const uint32_t m_WorkerCount;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<Frame> m_Queue;
    std::vector<std::vector<uint8_t>> m_FreeBlocks;
    uint32_t m_Writing = 0;
    bool m_Stopping = false;
    std::vector<std::thread> m_Workers;
};

} // namespace Tovin
