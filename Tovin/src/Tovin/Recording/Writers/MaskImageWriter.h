#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "Tovin/Recording/MaskRaster.h"
#include "Tovin/Recording/Writers/VideoWriter.h"

namespace Tovin {
class FFmpegPipe;
}

namespace Tovin::Data {

// A tagged entity whose box is masked, and the box's half size.
struct MaskTarget {
    Entity Target;
    glm::vec3 HalfExtents = glm::vec3(0.0f);
};

// Records one camera's target masks as video ("videos/observation.masks.<camera>/chunk-NNN/file-NNN.mp4",
// numbered as the camera's videos): per frame a black image with the screen rectangle of each target
// ("Red Block", "Dropbox") white, drawn on the CPU by the writer's thread and piped into ffmpeg as RGB.
// The scene is read only on the caller's thread, in WriteFrame; the targets are those at Initialize.
class MaskImageWriter : public VideoWriter {
public:
    static constexpr uint64_t QueueCapacity = 10;

    MaskImageWriter();
    ~MaskImageWriter() override;

    bool Initialize(DataState* state, const ObserverConfig& config, uint64_t cameraIndex) override;
    void StartSession() override;
    // Carries out every queued item, then closes the file.
    void StopSession() override;
    void BeginEpisode(uint32_t episode) override;
    void EndEpisode(bool) override {}
    bool WriteFrame(const StepContext& tick, uint32_t frameIndex) override;
    bool IsBacklogged() const override;
    EpisodeVideoInfo GetEpisodeVideoInfo() const override { return {}; }

    const std::vector<MaskTarget>& GetTargets() const { return m_Targets; }

    // A mask writer whatever the method; the method is only named in the message.
    static std::unique_ptr<VideoWriter> Create(VideoMethod method);

private:
    struct OpenFile {
        std::string Path;
    };
    struct CloseFile {};
    using Item = std::variant<OpenFile, CloseFile, MaskFrameRequest>;

    void Queue(Item item);
    void WriterLoop();
    void CarryOut(Item& item, MaskRasteriser& rasteriser);
    size_t QueuedFrames() const;

    std::vector<MaskTarget> m_Targets;
    uint32_t m_CameraIndex = 0;
    std::string m_CameraName;
    double m_Fps = 30.0;
    std::unique_ptr<FFmpegPipe> m_Pipe; // writer thread while it runs

    bool m_Running = false; // under m_QueueMutex
    std::thread m_WriterThread;
    std::deque<Item> m_MaskQueue;
    mutable std::mutex m_QueueMutex;
    std::condition_variable m_QueueCondition;
    std::condition_variable m_QueueDrained;
};

} // namespace Tovin::Data
