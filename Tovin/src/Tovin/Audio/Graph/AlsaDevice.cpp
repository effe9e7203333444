#include <alsa/asoundlib.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Tovin/Audio/Graph/Device.h"
#include "Tovin/Audio/Graph/Engine.h"
#include "Tovin/Core/Thread.h"

namespace Tovin::Audio::Graph {

namespace {

class AlsaDevice final : public Device {
public:
    AlsaDevice(Engine& engine, snd_pcm_t* pcm, uint32_t channels, uint32_t rate, uint32_t period)
        : m_Engine(engine), m_Pcm(pcm)
    {
        m_Name = "alsa:default";
        m_Channels = channels;
        m_SampleRate = rate;
        m_PeriodFrames = period;
    }
    ~AlsaDevice() override
    {
        Stop();
        snd_pcm_close(m_Pcm);
    }

    bool Start() override
    {
        m_Buffer.assign(size_t(m_PeriodFrames) * m_Channels, 0.0f);
        m_Running.store(true);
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
        while (m_Running.load(std::memory_order_relaxed)) {
            m_Engine.Render(m_Buffer.data(), m_PeriodFrames);
            snd_pcm_sframes_t written = snd_pcm_writei(m_Pcm, m_Buffer.data(), m_PeriodFrames);
            if (written < 0 && snd_pcm_recover(m_Pcm, int(written), 1) < 0)
                break;
        }
        snd_pcm_drop(m_Pcm);
    }

    Engine& m_Engine;
    snd_pcm_t* m_Pcm;
    std::atomic<bool> m_Running{false};
    std::vector<float> m_Buffer;
    std::thread m_Thread;
};

} // namespace

std::unique_ptr<Device> CreateAlsaDevice(Engine& engine, uint32_t channels, std::string& errorText)
{
    snd_pcm_t* pcm = nullptr;
    int result = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (result < 0) {
        errorText = snd_strerror(result);
        return nullptr;
    }
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    unsigned int rate = 48000;
    snd_pcm_uframes_t period = 480;
    snd_pcm_uframes_t buffer = 480 * 4;
    int dir = 0;
    if ((result = snd_pcm_hw_params_any(pcm, params)) < 0 ||
        (result = snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
        (result = snd_pcm_hw_params_set_format(pcm, params, SND_PCM_FORMAT_FLOAT_LE)) < 0 ||
        (result = snd_pcm_hw_params_set_channels(pcm, params, channels)) < 0 ||
        (result = snd_pcm_hw_params_set_rate_near(pcm, params, &rate, &dir)) < 0 ||
        (result = snd_pcm_hw_params_set_period_size_near(pcm, params, &period, &dir)) < 0 ||
        (result = snd_pcm_hw_params_set_buffer_size_near(pcm, params, &buffer)) < 0 ||
        (result = snd_pcm_hw_params(pcm, params)) < 0 || (result = snd_pcm_prepare(pcm)) < 0) {
        errorText = snd_strerror(result);
        snd_pcm_close(pcm);
        return nullptr;
    }
    if (period > MaxPeriodFrames * 4ull)
        period = MaxPeriodFrames * 4ull;
    return std::make_unique<AlsaDevice>(engine, pcm, channels, rate, uint32_t(period));
}

} // namespace Tovin::Audio::Graph
