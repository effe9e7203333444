#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Tovin/Core/TimeTypes.h"
#include "Tovin/Recording/DataState.h"
#include "Tovin/Scene/ObserverConfig.h"

namespace Tovin::Data {

// Where one episode lies in one camera's video file.
struct EpisodeVideoInfo {
    std::string Key; // the camera's CameraName; empty for a writer without video files
    int32_t ChunkIndex = 0;
    int32_t FileIndex = 0;
    double FromTimestamp = 0.0; // seconds into the file
    double ToTimestamp = 0.0;
};

// Writes one camera's frames as a video or image stream. Main thread, except where an implementation
// says otherwise; IsBacklogged may be asked while the writer's own threads run.
class VideoWriter {
public:
    virtual ~VideoWriter() = default;

    virtual bool Initialize(DataState* state, const ObserverConfig& config, uint64_t cameraIndex) = 0;
    virtual void StartSession() = 0;
    virtual void StopSession() = 0;
    virtual void BeginEpisode(uint32_t episode) = 0;
    virtual void EndEpisode(bool success) = 0;
    virtual bool WriteFrame(const StepContext& tick, uint32_t frameIndex) = 0;
    virtual bool IsBacklogged() const = 0;
    virtual EpisodeVideoInfo GetEpisodeVideoInfo() const = 0;

    // The colour writer of a VideoMethod: the encoder pipe (NVENC or generic) or the raw writer; none for
    // another value.
    static std::unique_ptr<VideoWriter> Create(VideoMethod method);

    // Replaces both video factories (mask: the mask writer's); null restores them. Tests supply fakes.
    using Factory = std::function<std::unique_ptr<VideoWriter>(VideoMethod method, bool mask)>;
    static void SetFactoryForTesting(Factory factory);

protected:
    DataState m_State;
    ObserverConfig m_Config;
};

} // namespace Tovin::Data
