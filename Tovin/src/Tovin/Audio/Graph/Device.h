#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Tovin::Audio::Graph {

class Engine;

enum class DeviceKind {
    // TV_AUDIO_DEVICE=alsa: ALSA's "default" PCM (the real-time null device when it cannot be opened);
    // otherwise the real-time null device.
    FromEnvironment,
    // Renders only when asked (Engine::RenderFrames): tests.
    ManualNull,
    // Thread "TvAudioDevice": 480 frames each 10 ms.
    RealtimeNull,
    Alsa,
};

// A playback device: it calls Engine::Render on its own thread (the device thread) once per period.
class Device {
public:
    virtual ~Device() = default;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsManual() const { return false; }
    const std::string& GetName() const { return m_Name; }
    uint32_t GetSampleRate() const { return m_SampleRate; }
    uint32_t GetChannels() const { return m_Channels; }
    // The internal period size: frames per device callback.
    uint32_t GetPeriodFrames() const { return m_PeriodFrames; }

protected:
    std::string m_Name;
    uint32_t m_SampleRate = 48000;
    uint32_t m_Channels = 2;
    uint32_t m_PeriodFrames = 480;
};

// A device whose periods run on its own thread, "TvAudioDevice": RenderPeriod renders one period into the
// period buffer and hands it on; returning false ends the thread.
class ThreadedDevice : public Device {
public:
    explicit ThreadedDevice(Engine& engine) : m_Engine(engine) {}
    ~ThreadedDevice() override { Stop(); }
    bool Start() override;
    void Stop() override;

protected:
    virtual bool RenderPeriod() = 0;
    virtual void OnThreadEnd() {}

    Engine& m_Engine;
    std::vector<float> m_Buffer;

private:
    std::atomic<bool> m_Running{false};
    std::thread m_Thread;
};

inline constexpr const char* NullDeviceName = "Null Playback Device";

std::unique_ptr<Device> CreateNullDevice(Engine& engine, bool realtime);
// Null when ALSA's "default" PCM cannot be opened; the warning is logged by the caller from errorText.
std::unique_ptr<Device> CreateAlsaDevice(Engine& engine, uint32_t channels, std::string& errorText);

} // namespace Tovin::Audio::Graph
