/*
 * Decides which video file each frame of one camera belongs to and hands frames and file commands
 * to a CameraFrameSession. Initialize builds the session, StartSession starts it, and WriteFrame
 * accepts frames only from then until StopSession. BeginEpisode derives the chunk and file numbers
 * from the episode number and opens a file at that file's first episode; EndEpisode turns the
 * frame counters into the episode's time range and closes the file after its last episode. The
 * frame counter carries over between episodes that share a file, so their time ranges follow on
 * from one another.
 */
#include "Tovin/Recording/Writers/FFmpegWriter.h"

#include <filesystem>

#include "Tovin/Core/Log.h"
#include "Tovin/Recording/FFmpegCommand.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/SceneRenderer/ScenePrepare.h"
#include "Tovin/Scene/Components/RenderComponents.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Data {

FFmpegWriter::FFmpegWriter(bool nvenc) : m_Nvenc(nvenc) {}

FFmpegWriter::~FFmpegWriter() { StopSession(); }

bool FFmpegWriter::Initialize(DataState* state, const ObserverConfig& config, uint64_t cameraIndex)
{
    rhi::IDevice* device = Renderer::GetDevice();
    if (!device) {
        TV_CORE_ERROR_TAG("FFmpegWriter", "Failed to retrieve NVRHI Device!");
        return false;
    }
    if (state)
        m_State = *state;
    m_Config = config;
    m_CameraIndex = uint32_t(cameraIndex);
    if (cameraIndex >= m_Config.Cameras.size()) {
        TV_CORE_ERROR_TAG("FFmpegWriter", "Camera index {} is out of bounds ({} cameras configured)", cameraIndex,
                          m_Config.Cameras.size());
        return false;
    }
    const RecordingCamera& camera = m_Config.Cameras[cameraIndex];
    TV_CONSOLE_LOG_INFO("Initialising FFmpegWriter at path : {0} for camera [{1}]{2}", m_State.SessionDirectory.string(),
                        cameraIndex, camera.CameraName);
    m_CameraName = camera.CameraName;
    m_Width = camera.VideoWidth;
    m_Height = camera.VideoHeight;
    m_Fps = m_Config.VideoFramerate;
    // The negated comparison also catches NaN, which "m_Fps <= 0.0" would let through. EndEpisode
    // divides by m_Fps, so it has to be positive.
    if (!(m_Fps > 0.0)) {
        TV_CORE_WARN_TAG("FFmpegWriter", "VideoFramerate {} is not positive; using 30", m_Config.VideoFramerate);
        m_Fps = 30.0;
    }

    TV_CONSOLE_LOG_INFO("FFmpeg Initialising Renderer");
    if (!m_State.Scene)
        TV_CONSOLE_LOG_ERROR("FFmpeg Failed to Init Renderer, missing Scene Ptr");
    if (m_Session)
        m_Session->Stop();
    m_Session = std::make_shared<CameraFrameSession>(
        device, m_State.Scene,
        CameraFrameSession::Settings {m_CameraName, m_Width, m_Height, m_Fps, CameraEncoderArguments(m_Nvenc, m_Config.VideoCodec)});
    return true;
}

void FFmpegWriter::BeginEpisode(uint32_t episode)
{
    TV_CONSOLE_LOG_INFO("Beginning Ffmpeg Episode {0} for Camera {1}", episode, m_CameraName);
    // With 10 episodes per file and 5 files per chunk, perChunk is 50: episode 73 lands in chunk
    // 1, file (73 % 50) / 10 = 2.
    const uint32_t perFile = m_Config.EpisodesPerFile, perChunk = perFile * m_Config.FilesPerChunk;
    if (perFile == 0 || perChunk == 0 || !m_Session)
        return; // refused before a session arms
    m_Episode = episode;
    m_ChunkIndex = int32_t(episode / perChunk);
    m_FileIndex = int32_t((episode % perChunk) / perFile);
    // An episode that continues a file starts at the frames already counted there. The first
    // episode of a file sets both counters back to zero below.
    m_EpisodeStartFrame = m_FramesInFile;
    if (episode % perFile != 0)
        return;
    m_FramesInFile = 0;
    m_EpisodeStartFrame = 0;
    const std::filesystem::path path =
        VideoFilePath(m_State.SessionDirectory, "observation.images." + m_CameraName, m_ChunkIndex, m_FileIndex);
    try {
        std::filesystem::create_directories(path.parent_path());
    } catch (const std::filesystem::filesystem_error& error) {
        TV_CORE_ERROR_TAG("FFmpegWriter", "Failed to create video directory {}: {}", path.parent_path().string(), error.what());
        m_Session->SubmitClose(); // this file's frames go nowhere
        return;
    }
    m_Session->SubmitOpen(path.string());
}

bool FFmpegWriter::WriteFrame(const StepContext&, uint32_t frameIndex)
{
    if (!m_Running || !m_Session) {
        TV_CONSOLE_LOG_ERROR("FFmpeg Write Frame called while m_Running is [{}]", m_Running ? "True" : "False");
        return false;
    }
    Entity camera = m_Config.Cameras[m_CameraIndex].Entity;
    if (!camera.IsValid() || !camera.HasComponent<CameraComponent>()) {
        TV_CONSOLE_LOG_ERROR("FFmpeg Write Frame missing camera entity");
        return false;
    }
    // With no renderer to take, the frame is refused before it is counted, so m_FramesInFile still
    // matches what was queued.
    Ref<SceneRenderer> renderer = m_Session->TakeRenderer();
    if (!renderer)
        return false;
    ScenePrepare::Prepare(*m_State.Scene, renderer, camera, 0, 0, m_Width, m_Height);
    // Counted only once queued: every counted frame reaches the file, so the file's frame count and the
    // episodes' times agree.
    ++m_FramesInFile;
    m_Session->SubmitFrame(std::move(renderer), frameIndex);
    return true;
}

void FFmpegWriter::EndEpisode(bool)
{
    // Times are seconds from the start of the file, not of the episode. At 30 frames per second,
    // an episode that begins after 90 frames and ends at 240 gets 3.0 to 8.0.
    m_EpisodeInfo = {m_CameraName, m_ChunkIndex, m_FileIndex, double(m_EpisodeStartFrame) / m_Fps,
                     double(m_FramesInFile) / m_Fps};
    // The file's last episode closes it now, after its frames, instead of at the next file's start.
    const uint32_t perFile = m_Config.EpisodesPerFile;
    // With 10 episodes per file this holds for episodes 9, 19, 29 and so on.
    if (m_Session && perFile > 0 && m_Episode % perFile == perFile - 1)
        m_Session->SubmitClose();
    TV_CONSOLE_LOG_INFO("FFmpegWriter Camera [{}] Episode Info: Chunk {}, File {}, Time {}-{}", m_CameraName,
                        m_EpisodeInfo.ChunkIndex, m_EpisodeInfo.FileIndex, m_EpisodeInfo.FromTimestamp,
                        m_EpisodeInfo.ToTimestamp);
}

bool FFmpegWriter::IsBacklogged() const { return m_Session && m_Session->IsBacklogged(); }

void FFmpegWriter::StartSession()
{
    TV_CONSOLE_LOG_INFO("Starting FFmpeg Writer session...");
    if (m_Running || !m_Session)
        return;
    m_Running = true;
    m_Session->Start();
}

void FFmpegWriter::StopSession()
{
    // The destructor calls this too: after an earlier stop there is no session left, and the call
    // does nothing. Since the session is dropped here, StartSession has no effect until Initialize
    // builds a new one.
    if (m_Running)
        TV_CONSOLE_LOG_INFO("Stopping FFmpeg Writer session...");
    m_Running = false;
    if (m_Session)
        m_Session->Stop();
    m_Session.reset();
}

} // namespace Tovin::Data
