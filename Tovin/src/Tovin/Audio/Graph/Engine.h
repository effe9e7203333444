#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Tovin/Audio/Graph/Device.h"
#include "Tovin/Audio/Graph/GraphLog.h"
#include "Tovin/Audio/Graph/Node.h"
#include "Tovin/Audio/Graph/ResourceManager.h"

namespace Tovin::Audio::Graph {

class WavCapture;
class StreamWorker;
struct VfsCallbacks;

struct EngineConfig {
    uint32_t Channels = 2;
    DeviceKind Device = DeviceKind::FromEnvironment;
    const AllocationCallbacks* Allocation = nullptr;
    const GraphLog* Log = nullptr;
    VfsCallbacks* Vfs = nullptr;
    // Where every rendered period is appended as a WAV file; empty: TV_AUDIO_CAPTURE, when set.
    std::string CapturePath;
};

// One audio graph on one playback device. The endpoint node sums what is attached to it; the device
// pulls it once per period. Edits run on one control thread; the device thread takes no lock and
// allocates nothing.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Result Init(const EngineConfig& config);
    // Stops the device, closes the capture and frees what was retired. Nodes must be released before.
    void Uninit();
    bool IsInitialized() const { return m_Device != nullptr; }
    // Expires when the engine is uninitialised or destroyed; its nodes hold it weakly.
    std::weak_ptr<const void> GetLifetime() const { return m_Alive; }

    Node& GetEndpoint() { return *m_Endpoint; }
    uint32_t GetChannels() const { return m_Channels; }
    uint32_t GetSampleRate() const;
    Device* GetDevice() const { return m_Device.get(); }
    const AllocationCallbacks* GetAllocationCallbacks() const { return m_Allocation; }
    VfsCallbacks* GetVfs() const { return m_Vfs; }
    ResourceManager& GetResourceManager() { return m_Resources; }
    StreamWorker& GetStreamWorker();
    // Error, Warning, ... (LogLevel) with the message, to the engine's log callback.
    void Post(LogLevel level, const char* message) const;

    // Manual null device only: renders frames of the mix into out (channels interleaved) on the calling
    // thread, which acts as the device thread.
    Result RenderFrames(float* out, uint32_t frames);

    // Device thread: one device period, in pieces of at most MaxPeriodFrames.
    void Render(float* out, uint32_t frames);
    // Device thread, inside a period: a fresh pass number for pulling part of the graph again within the
    // period (it counts as a period started, so retirement waits past it).
    uint64_t NextPullPass() { return m_PeriodsStarted.fetch_add(1) + 1; }

    // Control thread: frees the object once the device thread has finished every period that has started.
    void Retire(std::unique_ptr<Retirable> object);
    void CollectRetired();
    uint64_t GetPeriodsFinished() const { return m_PeriodsFinished.load(std::memory_order_acquire); }

private:
    struct Retired {
        uint64_t Period;
        std::unique_ptr<Retirable> Object;
    };

    uint32_t m_Channels = 0;
    const AllocationCallbacks* m_Allocation = nullptr;
    const GraphLog* m_Log = nullptr;
    VfsCallbacks* m_Vfs = nullptr;
    std::unique_ptr<Node> m_Endpoint;
    std::unique_ptr<Device> m_Device;
    std::unique_ptr<WavCapture> m_Capture;
    ResourceManager m_Resources;
    std::unique_ptr<StreamWorker> m_Streams;
    std::atomic<uint64_t> m_PeriodsStarted{0};
    std::atomic<uint64_t> m_PeriodsFinished{0};
    std::vector<Retired> m_Retired;
    std::shared_ptr<const void> m_Alive;
};

} // namespace Tovin::Audio::Graph
