/*
 * Provides two devices without audible output: one that starts no thread and reports itself as
 * manual, and one that renders on its own thread at real-time pace. The threaded base sizes its
 * buffer, then calls RenderPeriod until Stop lowers the running flag or a period returns false.
 * Stop joins the thread, and calling it again does nothing.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "Tovin/Audio/Graph/Device.h"
#include "Tovin/Audio/Graph/Engine.h"
#include "Tovin/Core/Thread.h"

namespace Tovin::Audio::Graph {

namespace {

class ManualNullDevice final : public Device {
public:
    ManualNullDevice() { m_Name = NullDeviceName; }
    bool Start() override { return true; }
    void Stop() override {}
    bool IsManual() const override { return true; }
};

// Renders 480 frames every 10 ms against a steady clock, so that periods do not drift.
class RealtimeNullDevice final : public ThreadedDevice {
public:
    explicit RealtimeNullDevice(Engine& engine) : ThreadedDevice(engine)
    {
        m_Name = NullDeviceName;
        m_Channels = engine.GetChannels();
    }
    // The thread calls RenderPeriod and uses m_Next, so it must be joined here, before this
    // class's part of the object is gone.
    ~RealtimeNullDevice() override { Stop(); }

private:
    bool RenderPeriod() override
    {
        if (m_Next == std::chrono::steady_clock::time_point{})
            m_Next = std::chrono::steady_clock::now();
        m_Engine.Render(m_Buffer.data(), m_PeriodFrames);
        // The deadline moves on from the previous deadline, not from now: a render of 3 ms sleeps
        // about 7 ms, and a late period shortens the next sleep.
        m_Next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(m_Next);
        return true;
    }

    std::chrono::steady_clock::time_point m_Next{};
};

} // namespace

bool ThreadedDevice::Start()
{
    m_Buffer.assign(size_t(m_PeriodFrames) * m_Channels, 0.0f);
    m_Running.store(true);
    m_Thread = std::thread([this] {
        SetCurrentThreadName("TvAudioDevice");
        while (m_Running.load(std::memory_order_relaxed) && RenderPeriod()) {
        }
        OnThreadEnd();
    });
    return true;
}

void ThreadedDevice::Stop()
{
    m_Running.store(false);
    if (m_Thread.joinable())
        m_Thread.join();
}

std::unique_ptr<Device> CreateNullDevice(Engine& engine, bool realtime)
{
    if (realtime)
        return std::make_unique<RealtimeNullDevice>(engine);
    return std::make_unique<ManualNullDevice>();
}

} // namespace Tovin::Audio::Graph
