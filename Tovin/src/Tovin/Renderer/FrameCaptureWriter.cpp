/*
 * Hands frames from callers to worker threads through a bounded queue. One mutex guards the queue,
 * the count of frames being written and the stop flag. One condition variable serves the waits for
 * room, for work and for idleness, so changes wake every waiter.
 */
#include "Tovin/Renderer/FrameCaptureWriter.h"

#include <utility>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Thread.h"
#include "Tovin/Renderer/FramePng.h"

namespace Tovin {

FrameCaptureWriter::FrameCaptureWriter(uint32_t workers, size_t maxQueued)
    : m_MaxQueued(maxQueued ? maxQueued : 1), m_WorkerCount(workers ? workers : 1)
{
    // With zero raised to one, there is always a worker to empty the queue and a slot to fill;
    // otherwise Write would block forever.
    for (uint32_t i = 0; i < m_WorkerCount; i++)
        m_Workers.emplace_back([this] { Run(); });
}

FrameCaptureWriter::~FrameCaptureWriter()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
}

void FrameCaptureWriter::Write(std::filesystem::path path, uint32_t width, uint32_t height, const void* rgba, size_t rowPitch,
                               std::function<void()> done)
{
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Queue.size() < m_MaxQueued; });
    m_Queue.push_back({std::move(path), width, height, rgba, rowPitch, std::move(done)});
    lock.unlock();
    m_Changed.notify_all();
}

void FrameCaptureWriter::Flush()
{
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Queue.empty() && m_Writing == 0; });
}

void FrameCaptureWriter::Run()
{
    SetCurrentThreadName("Frame capture");
    std::unique_lock lock(m_Mutex);
    for (;;) {
        // Frames still queued at the stop are written before the workers end.
        m_Changed.wait(lock, [this] { return m_Stopping || !m_Queue.empty(); });
        // Only a stop gets past the wait with an empty queue.
        if (m_Queue.empty())
            return;
        Frame frame = std::move(m_Queue.front());
        m_Queue.pop_front();
        // Raised under the same lock as the pop, so Flush cannot see an empty queue while this
        // frame is in neither place.
        m_Writing++;
        lock.unlock();
        m_Changed.notify_all();

        if (!WriteFramePng(frame.Path, frame.Width, frame.Height, frame.Pixels, frame.RowPitch))
            TV_CORE_ERROR_TAG("Renderer", "Could not write the captured frame '{}'", frame.Path.string());
        // Before the count drops, so that a Flush returns with every frame's bytes given back.
        if (frame.Done)
            frame.Done();

        lock.lock();
        m_Writing--;
        m_Changed.notify_all();
    }
}

} // namespace Tovin
