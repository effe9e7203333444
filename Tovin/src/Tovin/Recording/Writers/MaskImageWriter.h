#pragma once

#include <memory>

#include "Tovin/Recording/Writers/VideoWriter.h"

namespace Tovin::Data {

// Records one camera's segmentation masks as video ("videos/observation.masks.<camera>/...").
class MaskImageWriter : public VideoWriter {
public:
    MaskImageWriter() = default;
    ~MaskImageWriter() override;

    bool Initialize(DataState* state, const ObserverConfig& config, uint64_t cameraIndex) override;
    void StartSession() override;
    void StopSession() override;
    void BeginEpisode(uint32_t episode) override;
    void EndEpisode(bool success) override;
    bool WriteFrame(const StepContext& tick, uint32_t frameIndex) override;
    bool IsBacklogged() const override { return false; }
    EpisodeVideoInfo GetEpisodeVideoInfo() const override { return {}; }

    // A mask writer whatever the method; the method is only named in the message.
    static std::unique_ptr<VideoWriter> Create(VideoMethod method);

private:
    uint64_t m_CameraIndex = 0;
};

} // namespace Tovin::Data
