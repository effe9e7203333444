#include "Tovin/Renderer/FrameCaptureWriter.h"

#include <utility>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Thread.h"
#include "Tovin/Renderer/FramePng.h"

namespace Tovin {

FrameCaptureWriter::FrameCaptureWriter(uint32_t workers, size_t maxQueued)
    : m_MaxQueued(maxQueued ? maxQueued : 1), m_WorkerCount(workers ? workers : 1)
{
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

std::vector<uint8_t> FrameCaptureWriter::TakeBlock(size_t size)
{
    std::vector<uint8_t> block;
    {
        std::lock_guard lock(m_Mutex);
        if (!m_FreeBlocks.empty()) {
            block = std::move(m_FreeBlocks.back());
            m_FreeBlocks.pop_back();
        }
    }
    block.resize(size);
    return block;
}

void FrameCaptureWriter::Write(std::filesystem::path path, uint32_t width, uint32_t height, std::vector<uint8_t> rgba)
{
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Queue.size() < m_MaxQueued; });
    m_Queue.push_back({std::move(path), width, height, std::move(rgba)});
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
        if (m_Queue.empty())
            return;
        Frame frame = std::move(m_Queue.front());
        m_Queue.pop_front();
        m_Writing++;
        lock.unlock();
        m_Changed.notify_all();

        if (!WriteFramePng(frame.Path, frame.Width, frame.Height, frame.Pixels.data(), size_t(frame.Width) * 4))
            TV_CORE_ERROR_TAG("Renderer", "Could not write the captured frame '{}'", frame.Path.string());

        lock.lock();
        m_Writing--;
        // A few blocks are kept for the frames to come; the rest go back to the system.
        if (m_FreeBlocks.size() < m_MaxQueued + m_WorkerCount)
            m_FreeBlocks.push_back(std::move(frame.Pixels));
        m_Changed.notify_all();
    }
}

} // namespace Tovin
