/*
 * Owns the endpoint node, the playback device, the optional capture and the list of retired
 * objects, and fixes the order in which they start and end. Init starts the device last; from then
 * on Render pulls the endpoint, copies its output and appends it to the capture. Two counters link
 * the control and device threads: Render raises the started count before it touches the graph and
 * publishes the finished count afterwards. Retire stamps an object with the first, and
 * CollectRetired compares that stamp with the second.
 */
#include "Tovin/Audio/Graph/Engine.h"

#include <cstdlib>
#include <cstring>

#include "Tovin/Audio/Graph/StreamWorker.h"
#include "Tovin/Audio/Graph/WavCapture.h"
#include "Tovin/Core/Log.h"

namespace Tovin::Audio::Graph {

namespace {
const NodeVTable EndpointVTable{nullptr, 1, 1, Passthrough};

DeviceKind ResolveDeviceKind(DeviceKind kind)
{
    if (kind != DeviceKind::FromEnvironment)
        return kind;
    const char* device = std::getenv("TV_AUDIO_DEVICE");
    return device && std::strcmp(device, "alsa") == 0 ? DeviceKind::Alsa : DeviceKind::RealtimeNull;
}
} // namespace

Engine::Engine() = default;

Engine::~Engine()
{
    Uninit();
}

Result Engine::Init(const EngineConfig& config)
{
    // m_Device doubles as the initialised flag, so a second Init without an Uninit in between is
    // refused.
    if (m_Device || config.Channels == 0 || config.Channels > 8)
        return Result::InvalidArgs;
    m_Alive = std::make_shared<int>(0);
    m_Channels = config.Channels;
    m_Allocation = config.Allocation;
    m_Log = config.Log;
    m_Vfs = config.Vfs;
    const uint32_t channels[1] = {m_Channels};
    NodeConfig endpoint{&EndpointVTable, NodeState::Started, 1, 1, channels, channels};
    m_Endpoint = std::make_unique<Node>();
    if (m_Endpoint->Init(*this, endpoint) != Result::Success) {
        m_Endpoint.reset();
        return Result::Error;
    }

    const DeviceKind kind = ResolveDeviceKind(config.Device);
    std::unique_ptr<Device> device;
    if (kind == DeviceKind::Alsa) {
        std::string error;
        device = CreateAlsaDevice(*this, m_Channels, error);
        if (!device)
            TV_CORE_WARN_TAG("Audio", "Audio device 'alsa:default' could not be opened ({}); using the null device", error);
    }
    // Also reached after a failed ALSA open; kind is still Alsa then, so the null device runs in
    // real time.
    if (!device)
        device = CreateNullDevice(*this, kind != DeviceKind::ManualNull);

    std::string capturePath = config.CapturePath;
    if (capturePath.empty())
        if (const char* env = std::getenv("TV_AUDIO_CAPTURE"))
            capturePath = env;
    if (!capturePath.empty()) {
        m_Capture = std::make_unique<WavCapture>();
        // Needs the device to exist already, because ALSA may have settled on a rate other than
        // the 48000 Hz asked for.
        if (!m_Capture->Open(capturePath, m_Channels, device->GetSampleRate())) {
            TV_CORE_WARN_TAG("Audio", "Audio capture file '{}' could not be written: {}", capturePath, std::strerror(errno));
            m_Capture.reset();
        }
    }
    // Stored before Start because the device's thread may call Render at once; the endpoint and
    // the capture are in place by now for the same reason.
    m_Device = std::move(device);
    if (!m_Device->Start()) {
        m_Device.reset();
        m_Capture.reset();
        m_Endpoint.reset();
        return Result::Error;
    }
    return Result::Success;
}

void Engine::Uninit()
{
    if (!m_Device)
        return;
    if (m_Streams)
        m_Streams->Stop();
    // The device goes before everything Render touches. The retired objects are then freed below
    // without comparing period counts.
    m_Device->Stop();
    m_Device.reset();
    if (m_Capture)
        m_Capture->Close();
    m_Capture.reset();
    m_Endpoint->Uninit();
    m_Retired.clear();
    m_Streams.reset();
    m_Endpoint.reset();
    m_Alive.reset();
}

StreamWorker& Engine::GetStreamWorker()
{
    // Created on first use and without a lock, so the calls must not race with each other.
    if (!m_Streams)
        m_Streams = std::make_unique<StreamWorker>(*this);
    return *m_Streams;
}

void Engine::Post(LogLevel level, const char* message) const
{
    if (m_Log)
        m_Log->Post(uint32_t(level), message);
}

uint32_t Engine::GetSampleRate() const
{
    return m_Device ? m_Device->GetSampleRate() : 0;
}

Result Engine::RenderFrames(float* out, uint32_t frames)
{
    if (!m_Device || !m_Device->IsManual())
        return Result::InvalidArgs;
    Render(out, frames);
    return Result::Success;
}

void Engine::Render(float* out, uint32_t frames)
{
    while (frames > 0) {
        const uint32_t piece = frames < MaxPeriodFrames ? frames : MaxPeriodFrames;
        // Each piece counts as a period of its own. Numbers start at 1, so a stamp of 0 means that
        // nothing had started yet.
        const uint64_t period = m_PeriodsStarted.fetch_add(1) + 1;
        m_Endpoint->Pull(period, piece);
        CopyFrames(out, m_Endpoint->GetOutputBuffer(0), piece, m_Channels);
        // Release pairs with the acquire in CollectRetired: whoever reads this number also sees
        // the device thread's use of the graph as done.
        m_PeriodsFinished.store(period, std::memory_order_release);
        if (m_Capture)
            m_Capture->Append(out, piece);
        out += size_t(piece) * m_Channels;
        frames -= piece;
    }
}

void Engine::Retire(std::unique_ptr<Retirable> object)
{
    if (!object)
        return;
    // seq_cst with the device's fetch_add and list load: a period that starts after this load sees the new list.
    m_Retired.push_back({m_PeriodsStarted.load(), std::move(object)});
}

void Engine::CollectRetired()
{
    const uint64_t finished = m_PeriodsFinished.load(std::memory_order_acquire);
    size_t kept = 0;
    // Suppose period 5 drew pass 6 through NextPullPass. An object stamped 6 is kept while
    // finished is 5 and freed once the next piece stores 7. Kept entries slide forward in order:
    // with stamps 3, 6, 7 and finished 5, the 6 overwrites and so frees the 3, the 7 moves to the
    // second slot, and resize drops the emptied third.
    for (Retired& retired : m_Retired)
        if (retired.Period > finished)
            m_Retired[kept++] = std::move(retired);
    m_Retired.resize(kept);
}

} // namespace Tovin::Audio::Graph
