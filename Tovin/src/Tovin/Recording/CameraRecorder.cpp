/*
 * Fans the recording session's events out to one video writer and one mask writer per camera.
 * Initialize builds the writers, StartSession opens them, each episode is bracketed by
 * BeginEpisode and EndEpisode with CaptureFrame between, and StopSession closes and destroys them,
 * so another session needs Initialize again. The borrowed DataState decides whether a frame is
 * taken and supplies its numbers.
 */
#include "Tovin/Recording/CameraRecorder.h"

#include <chrono>
#include <thread>

#include "Tovin/Core/Log.h"
#include "Tovin/Recording/Writers/MaskImageWriter.h"

namespace Tovin {

void CameraRecorder::Initialize(DataState* state, const ObserverConfig& config)
{
    m_Config = config;
    // Kept as a raw pointer, so the state must outlive its use here; Reset lets go of it.
    m_State = state;
    TV_CORE_INFO("Initializing Data Camera Recorder");
    const size_t cameras = m_Config.Cameras.size();
    if (m_Config.EnableRecordVideo) {
        TV_CORE_INFO("Initializing {0} RGB Cameras", cameras);
        m_VideoWriters.clear();
        for (size_t i = 0; i < cameras; ++i)
            if (std::unique_ptr<Data::VideoWriter> writer = Data::VideoWriter::Create(m_Config.VideoMethod)) {
                // The writer gets the camera's index, not its place in the vector. If camera 1 of
                // 3 gets no writer, places 0 and 1 hold cameras 0 and 2.
                writer->Initialize(state, m_Config, i);
                m_VideoWriters.push_back(std::move(writer));
            }
    }
    if (m_Config.EnableRecordMasks) {
        TV_CORE_INFO("Initializing {0} Mask Cameras", cameras);
        m_MaskWriters.clear();
        for (size_t i = 0; i < cameras; ++i)
            if (std::unique_ptr<Data::VideoWriter> writer = Data::MaskImageWriter::Create(m_Config.VideoMethod)) {
                writer->Initialize(state, m_Config, i);
                m_MaskWriters.push_back(std::move(writer));
            }
    }
}

void CameraRecorder::StartSession()
{
    TV_CORE_INFO_TAG("Data", "[CameraRecorder] Start Recording Session.");
    ForEachWriter([](Data::VideoWriter& writer, bool) { writer.StartSession(); });
}

void CameraRecorder::BeginEpisode(uint32_t episode)
{
    TV_CORE_INFO_TAG("Data", "[CameraRecorder] Begin Episode.");
    // The state's episode number wins; the argument counts only when there is no state.
    const uint32_t index = m_State ? uint32_t(m_State->EpisodeIndex) : episode;
    ForEachWriter([index](Data::VideoWriter& writer, bool) { writer.BeginEpisode(index); });
}

std::vector<Data::EpisodeVideoInfo> CameraRecorder::EndEpisode(bool success)
{
    TV_CORE_INFO_TAG("Data", "[CameraRecorder] End Episode.");
    std::vector<Data::EpisodeVideoInfo> videos;
    ForEachWriter([&](Data::VideoWriter& writer, bool video) {
        // The writer closes its episode before its video info is read. Mask writers are closed too
        // but add nothing to the returned list.
        writer.EndEpisode(success);
        if (video)
            videos.push_back(writer.GetEpisodeVideoInfo());
    });
    return videos;
}

void CameraRecorder::CaptureFrame(const StepContext& tick)
{
    if (!m_State || m_State->State != RecordingState::Recording)
        return;
    if (!m_Config.EnableRecordVideo && !m_Config.EnableRecordMasks)
        return;
    if (m_VideoWriters.empty() && m_MaskWriters.empty())
        return;
    // Looks at video writers only; a busy mask writer does not hold the frame back.
    const auto backlogged = [this] {
        for (const auto& writer : m_VideoWriters)
            if (writer->IsBacklogged())
                return true;
        return false;
    };
    // Nothing in this loop drains a writer, so the backlog has to shrink on another thread.
    while (m_Config.EnableRecordVideo && backlogged())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // All writers get the same number for a tick. The counter is read, not advanced, here.
    const uint32_t frame = uint32_t(m_State->VideoFrameIndex);
    ForEachWriter([&](Data::VideoWriter& writer, bool) { writer.WriteFrame(tick, frame); });
}

void CameraRecorder::StopSession()
{
    TV_CORE_INFO_TAG("Data", "[CameraRecorder] Stopping Recording Session.");
    ForEachWriter([](Data::VideoWriter& writer, bool) { writer.StopSession(); });
    m_VideoWriters.clear();
    m_VideoWriters.shrink_to_fit();
    m_MaskWriters.clear();
    m_MaskWriters.shrink_to_fit();
}

// Drops the writers without calling StopSession on them.
void CameraRecorder::Reset()
{
    m_VideoWriters.clear();
    m_MaskWriters.clear();
    m_Config = ObserverConfig();
    m_State = nullptr;
}

} // namespace Tovin
