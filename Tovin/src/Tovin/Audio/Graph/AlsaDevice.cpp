/*
 * Plays the engine's mix through ALSA's "default" PCM. CreateAlsaDevice opens the PCM, negotiates
 * its format and passes the handle to an AlsaDevice, which owns it from then on. The device's
 * thread then alternates between rendering one period and writing it.
 */
#include <alsa/asoundlib.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Tovin/Audio/Graph/Device.h"
#include "Tovin/Audio/Graph/Engine.h"
#include "Tovin/Core/Thread.h"

namespace Tovin::Audio::Graph {

namespace {

class AlsaDevice final : public ThreadedDevice {
public:
    AlsaDevice(Engine& engine, snd_pcm_t* pcm, uint32_t channels, uint32_t rate, uint32_t period)
        : ThreadedDevice(engine), m_Pcm(pcm)
    {
        m_Name = "alsa:default";
        m_Channels = channels;
        m_SampleRate = rate;
        m_PeriodFrames = period;
    }
    ~AlsaDevice() override
    {
        // The thread calls this class's RenderPeriod and uses m_Pcm, so it has to end before the
        // handle closes; the base destructor's own Stop would come too late.
        Stop();
        snd_pcm_close(m_Pcm);
    }

private:
    bool RenderPeriod() override
    {
        m_Engine.Render(m_Buffer.data(), m_PeriodFrames);
        // The PCM was opened in blocking mode (0), so this call waits for room in ALSA's buffer
        // and thereby paces the render loop.
        const snd_pcm_sframes_t written = snd_pcm_writei(m_Pcm, m_Buffer.data(), m_PeriodFrames);
        // An underrun comes back as a negative code; if recovery succeeds, the loop goes on with
        // the next period, and if it fails, false ends the thread.
        return written >= 0 || snd_pcm_recover(m_Pcm, int(written), 1) >= 0;
    }
    void OnThreadEnd() override { snd_pcm_drop(m_Pcm); }

    snd_pcm_t* m_Pcm;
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
    // 480 frames at 48000 Hz are 10 ms, and the buffer of four periods holds 40 ms.
    snd_pcm_uframes_t period = 480;
    snd_pcm_uframes_t buffer = 480 * 4;
    int dir = 0;
    // The chain stops at the first failure with its code in result. The "near" calls overwrite
    // rate, period and buffer with what the hardware accepts, so the device is built from those
    // values, not from the requested ones.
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
