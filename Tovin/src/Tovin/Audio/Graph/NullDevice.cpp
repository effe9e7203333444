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

// Renders 480 frames every 10 ms on "TvAudioDevice", against a steady clock so that periods do not drift.
class RealtimeNullDevice final : public Device {
public:
    explicit RealtimeNullDevice(Engine& engine) : m_Engine(engine) { m_Name = NullDeviceName; }
    ~RealtimeNullDevice() override { Stop(); }

    bool Start() override
    {
        m_Running.store(true);
        m_Buffer.assign(size_t(m_PeriodFrames) * m_Engine.GetChannels(), 0.0f);
        m_Thread = std::thread([this] { Run(); });
        return true;
    }

    void Stop() override
    {
        m_Running.store(false);
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    void Run()
    {
        SetCurrentThreadName("TvAudioDevice");
        auto next = std::chrono::steady_clock::now();
        while (m_Running.load(std::memory_order_relaxed)) {
            m_Engine.Render(m_Buffer.data(), m_PeriodFrames);
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }

    Engine& m_Engine;
    std::atomic<bool> m_Running{false};
    std::vector<float> m_Buffer;
    std::thread m_Thread;
};

} // namespace

std::unique_ptr<Device> CreateNullDevice(Engine& engine, bool realtime)
{
    if (realtime)
        return std::make_unique<RealtimeNullDevice>(engine);
    return std::make_unique<ManualNullDevice>();
}

} // namespace Tovin::Audio::Graph
