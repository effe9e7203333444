#pragma once

#include "Tovin/Recording/Writers/VideoWriter.h"

namespace Tovin::Data {

// Records one camera as H.264 video through an encoder child process, one file per EpisodesPerFile
// episodes under "videos/observation.images.<camera>/chunk-NNN/file-NNN.mp4".
class FFmpegWriter : public VideoWriter {
public:
    explicit FFmpegWriter(bool nvenc) : m_Nvenc(nvenc) {}
    ~FFmpegWriter() override;

    bool Initialize(DataState* state, const ObserverConfig& config, uint64_t cameraIndex) override;
    void StartSession() override;
    void StopSession() override;
    void BeginEpisode(uint32_t episode) override;
    void EndEpisode(bool success) override;
    bool WriteFrame(const StepContext& tick, uint32_t frameIndex) override;
    bool IsBacklogged() const override;
    EpisodeVideoInfo GetEpisodeVideoInfo() const override { return m_EpisodeInfo; }

private:
    bool m_Nvenc;
    uint64_t m_CameraIndex = 0;
    int32_t m_ChunkIndex = 0;
    int32_t m_FileIndex = 0;
    uint64_t m_FramesInFile = 0;
    uint64_t m_EpisodeStartFrame = 0;
    EpisodeVideoInfo m_EpisodeInfo;
};

} // namespace Tovin::Data
