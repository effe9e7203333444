/*
 * Records the calls made to the colour and mask video writers, apart from the backlog query, and
 * writes no files. The colour writer also keeps numbers: BeginEpisode places an episode in a chunk
 * and file, WriteFrame counts frames, and EndEpisode turns the counts into the times in
 * m_EpisodeInfo. These calls have to come in that order, after Initialize has stored the
 * configuration. The mask writer stores its configuration but computes nothing from it.
 */
#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Recording/Writers/FFmpegWriter.h"
#include "Tovin/Recording/Writers/MaskImageWriter.h"

#include <fmt/format.h>

// The video writers encode nothing yet: each call is recorded, no writer is ever backlogged, and the
// colour writer numbers its episodes' chunks, files and times as its encoder will.
namespace Tovin::Data {

using StandIns::StandInRecorder;

FFmpegWriter::~FFmpegWriter() { StandInRecorder::Record("FFmpegWriter::~FFmpegWriter"); }

bool FFmpegWriter::Initialize(DataState* state, const ObserverConfig& config, uint64_t cameraIndex)
{
    // A null state is accepted and leaves m_State as it was.
    if (state)
        m_State = *state;
    m_Config = config;
    m_CameraIndex = cameraIndex;
    StandInRecorder::Record(fmt::format("FFmpegWriter::Initialize {}", cameraIndex));
    return true;
}

void FFmpegWriter::StartSession() { StandInRecorder::Record("FFmpegWriter::StartSession"); }
void FFmpegWriter::StopSession() { StandInRecorder::Record("FFmpegWriter::StopSession"); }

void FFmpegWriter::BeginEpisode(uint32_t episode)
{
    StandInRecorder::Record(fmt::format("FFmpegWriter::BeginEpisode {}", episode));
    const uint32_t perFile = m_Config.EpisodesPerFile;
    // With 10 episodes per file and 5 files per chunk, perChunk is 50: episode 73 goes to chunk 1,
    // file 23 / 10 = 2.
    const uint32_t perChunk = perFile * m_Config.FilesPerChunk;
    if (perFile == 0 || perChunk == 0)
        return; // refused before a session arms
    m_ChunkIndex = int32_t(episode / perChunk);
    m_FileIndex = int32_t((episode % perChunk) / perFile);
    // An episode starts where the file's frames so far end; the first episode of a file starts
    // again at 0.
    m_EpisodeStartFrame = m_FramesInFile;
    if (episode % perFile == 0) {
        m_FramesInFile = 0;
        m_EpisodeStartFrame = 0;
    }
}

void FFmpegWriter::EndEpisode(bool success)
{
    StandInRecorder::Record(fmt::format("FFmpegWriter::EndEpisode {}", success));
    // At 30 fps, an episode of 90 frames followed by one of 60 in the same file gives 0 to 3 s and
    // 3 to 5 s. The success flag does not change these numbers.
    const double fps = m_Config.VideoFramerate > 0.0 ? m_Config.VideoFramerate : 30.0;
    const std::string name = m_CameraIndex < m_Config.Cameras.size() ? m_Config.Cameras[m_CameraIndex].CameraName : "";
    m_EpisodeInfo = {name, m_ChunkIndex, m_FileIndex, double(m_EpisodeStartFrame) / fps, double(m_FramesInFile) / fps};
}

bool FFmpegWriter::WriteFrame(const StepContext&, uint32_t frameIndex)
{
    // The episode times rest on this count, not on frameIndex.
    ++m_FramesInFile;
    StandInRecorder::Record(fmt::format("FFmpegWriter::WriteFrame {}", frameIndex));
    return true;
}

bool FFmpegWriter::IsBacklogged() const { return false; }

MaskImageWriter::~MaskImageWriter() { StandInRecorder::Record("MaskImageWriter::~MaskImageWriter"); }

bool MaskImageWriter::Initialize(DataState* state, const ObserverConfig& config, uint64_t cameraIndex)
{
    if (state)
        m_State = *state;
    m_Config = config;
    m_CameraIndex = cameraIndex;
    StandInRecorder::Record(fmt::format("MaskImageWriter::Initialize {}", cameraIndex));
    return true;
}

void MaskImageWriter::StartSession() { StandInRecorder::Record("MaskImageWriter::StartSession"); }
void MaskImageWriter::StopSession() { StandInRecorder::Record("MaskImageWriter::StopSession"); }
void MaskImageWriter::BeginEpisode(uint32_t episode)
{
    StandInRecorder::Record(fmt::format("MaskImageWriter::BeginEpisode {}", episode));
}
void MaskImageWriter::EndEpisode(bool success)
{
    StandInRecorder::Record(fmt::format("MaskImageWriter::EndEpisode {}", success));
}
bool MaskImageWriter::WriteFrame(const StepContext&, uint32_t frameIndex)
{
    StandInRecorder::Record(fmt::format("MaskImageWriter::WriteFrame {}", frameIndex));
    return true;
}

} // namespace Tovin::Data
