#pragma once

#include <memory>
#include <vector>

#include "Tovin/Core/TimeTypes.h"
#include "Tovin/Recording/DataState.h"
#include "Tovin/Recording/Writers/VideoWriter.h"

namespace Tovin {

class Scene;

// Hands every configured camera to its video writer (and mask writer) and holds a frame back while a video
// writer is backlogged, sleeping 1 ms at a time. Main thread.
class CameraRecorder {
public:
    explicit CameraRecorder(Scene* scene) : m_Scene(scene) {}

    void Initialize(DataState* state, const ObserverConfig& config);
    void StartSession();
    void StopSession();
    void BeginEpisode(uint32_t episode);
    std::vector<Data::EpisodeVideoInfo> EndEpisode(bool success);
    void CaptureFrame(const StepContext& tick);
    void Reset();

    size_t GetVideoWriterCount() const { return m_VideoWriters.size(); }
    size_t GetMaskWriterCount() const { return m_MaskWriters.size(); }

private:
    // Calls f(writer, isVideo) for the video writers, then the mask writers, of the kinds switched on.
    template <typename F>
    void ForEachWriter(F&& f)
    {
        if (m_Config.EnableRecordVideo)
            for (auto& writer : m_VideoWriters)
                f(*writer, true);
        if (m_Config.EnableRecordMasks)
            for (auto& writer : m_MaskWriters)
                f(*writer, false);
    }

    Scene* m_Scene;
    std::vector<std::unique_ptr<Data::VideoWriter>> m_VideoWriters;
    std::vector<std::unique_ptr<Data::VideoWriter>> m_MaskWriters;
    DataState* m_State = nullptr;
    ObserverConfig m_Config;
};

} // namespace Tovin
