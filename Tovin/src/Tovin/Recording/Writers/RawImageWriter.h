#pragma once

#include <fstream>

#include "Tovin/Recording/Writers/VideoWriter.h"

namespace Tovin::Data {

// The writer of the raw method: creates the empty file OutputDirectory/raw_images.tiraw (every camera
// the same one) and stores no frames.
class RawImageWriter : public VideoWriter {
public:
    bool Initialize(DataState* state, const ObserverConfig& config, uint64_t cameraIndex) override;
    void StartSession() override {}
    void StopSession() override {}
    void BeginEpisode(uint32_t) override {}
    void EndEpisode(bool) override {}
    bool WriteFrame(const StepContext&, uint32_t) override { return m_Stream.good(); }
    bool IsBacklogged() const override { return false; }
    EpisodeVideoInfo GetEpisodeVideoInfo() const override { return {}; }

private:
    std::ofstream m_Stream;
};

} // namespace Tovin::Data
