#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Tovin {

// Writes captured frames as PNGs (WriteFramePng) on worker threads of its own, taken up in the order they were
// handed in, so a frame's encoding does not hold back the thread that presents it. A full-size frame encodes in
// about a tenth of the time the CPU rasteriser draws one, so one worker keeps up; a second covers a frame whose
// encoding the machine's load stretches. A frame's bytes are lent to the writer: they are read where they lie
// (the read-back's own memory), and the writer says when it is done with them. At most `maxQueued` frames wait,
// and Write blocks while that many do. The destructor waits until every frame handed in is written.
class FrameCaptureWriter {
public:
    explicit FrameCaptureWriter(uint32_t workers = 2, size_t maxQueued = 4);
    ~FrameCaptureWriter();
    FrameCaptureWriter(const FrameCaptureWriter&) = delete;
    FrameCaptureWriter& operator=(const FrameCaptureWriter&) = delete;

    // Queues the frame at `rgba` (rows of width * 4 bytes, `rowPitch` bytes apart) for `path`. The bytes stay
    // as they are until `done` runs, on a worker, once the file is written or has failed; `done` may be empty.
    // The written PNG is opaque: a presented image is shown so whatever its alpha holds.
    void Write(std::filesystem::path path, uint32_t width, uint32_t height, const void* rgba, size_t rowPitch,
               std::function<void()> done);
    // Returns once every frame queued so far is written and its `done` has run.
    void Flush();

private:
    struct Frame {
        std::filesystem::path Path;
        uint32_t Width = 0;
        uint32_t Height = 0;
        const void* Pixels = nullptr;
        size_t RowPitch = 0;
        std::function<void()> Done;
    };
    void Run();

    const size_t m_MaxQueued;
    const uint32_t m_WorkerCount;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<Frame> m_Queue;
    uint32_t m_Writing = 0;
    bool m_Stopping = false;
    std::vector<std::thread> m_Workers;
};

} // namespace Tovin
