#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Tovin/Recording/Writers/CameraFrameSession.h"
#include "Tovin/Recording/Writers/VideoWriter.h"

namespace Tovin::Data {

// Records one camera as video through an ffmpeg child per file, one file per EpisodesPerFile episodes
// under "videos/observation.images.<camera>/chunk-NNN/file-NNN.mp4".
//
// The main thread prepares one of the session's scene renderers with the frame's draw lists and hands it to the
// render thread, which draws it after every render command recorded before it, copies the final image into a
// frame slot's staging image and reads it back when the slot comes round again; the encoder thread converts the
// frames and writes them into the pipe (CameraFrameSession). Every frame WriteFrame queues reaches the file, in
// order: one whose image is lost on the way is replaced by the file's previous frame (black when there is none).
// The file commands of BeginEpisode, EndEpisode and StopSession go the same way, so nothing here waits for the
// render thread; StopSession's last frames and the encoder's end finish on the render thread.
class FFmpegWriter : public VideoWriter {
public:
    static constexpr uint64_t CommandQueueLimit = CameraFrameSession::CommandQueueLimit;

    explicit FFmpegWriter(bool nvenc);
    ~FFmpegWriter() override;

    bool Initialize(DataState* state, const ObserverConfig& config, uint64_t cameraIndex) override;
    void StartSession() override;
    void StopSession() override;
    void BeginEpisode(uint32_t episode) override;
    void EndEpisode(bool success) override;
    bool WriteFrame(const StepContext& tick, uint32_t frameIndex) override;
    bool IsBacklogged() const override;
    EpisodeVideoInfo GetEpisodeVideoInfo() const override { return m_EpisodeInfo; }

    // Frames counted into the current file.
    int64_t GetFramesInFile() const { return m_FramesInFile; }

private:
    bool m_Nvenc;
    uint32_t m_CameraIndex = 0;
    std::string m_CameraName;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    double m_Fps = 30.0;
    bool m_Running = false;
    std::shared_ptr<CameraFrameSession> m_Session;

    uint32_t m_Episode = 0;
    int32_t m_ChunkIndex = 0;
    int32_t m_FileIndex = 0;
    int64_t m_FramesInFile = 0;
    int64_t m_EpisodeStartFrame = 0;
    EpisodeVideoInfo m_EpisodeInfo;
};

} // namespace Tovin::Data
