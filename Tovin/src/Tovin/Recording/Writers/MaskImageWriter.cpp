/*
 * Records the target masks of one camera by queueing work on the caller's thread and encoding it
 * on a writer thread. BeginEpisode queues file changes and WriteFrame queues a self-contained
 * request with the matrices and boxes of the moment, so the writer thread needs no scene access.
 * WriterLoop takes items in order and CarryOut opens, closes or feeds the ffmpeg pipe. One mutex
 * guards the queue and the running flag; StopSession waits for the queue to drain before it ends
 * the thread.
 */
#include "Tovin/Recording/Writers/MaskImageWriter.h"

#include <chrono>
#include <filesystem>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Thread.h"
#include "Tovin/Recording/FFmpegCommand.h"
#include "Tovin/Recording/FFmpegPipe.h"
#include "Tovin/Scene/Components/CoreComponents.h"
#include "Tovin/Scene/Components/RenderComponents.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Data {

namespace {
// Links a tag to the box size used for entities whose tag equals it. The extents run from the
// centre, so 0.02 on each axis is a cube 0.04 wide.
struct TargetKind {
    const char* Tag;
    glm::vec3 HalfExtents;
};
constexpr TargetKind kTargetKinds[] = {
    {"Red Block", {0.02f, 0.02f, 0.02f}},
    {"Dropbox", {0.06f, 0.02f, 0.06f}},
};
} // namespace

MaskImageWriter::MaskImageWriter() = default;
MaskImageWriter::~MaskImageWriter() { StopSession(); }

bool MaskImageWriter::Initialize(DataState* state, const ObserverConfig& config, uint64_t cameraIndex)
{
    if (state)
        m_State = *state;
    m_Config = config;
    m_CameraIndex = uint32_t(cameraIndex);
    m_CameraName = cameraIndex < m_Config.Cameras.size() ? m_Config.Cameras[cameraIndex].CameraName : "";
    m_Fps = m_Config.VideoFramerate > 0.0 ? m_Config.VideoFramerate : 30.0;
    TV_CONSOLE_LOG_INFO("Initialising MaskImageWriter for camera [{0}]", m_CameraName);
    // Cleared first, so that a repeated Initialize does not list an entity twice. Without a scene
    // the list stays empty.
    m_Targets.clear();
    if (Scene* scene = m_State.Scene) {
        scene->GetAllEntitiesWith<TagComponent>().Each([&](EntityHandle handle, TagComponent& tag) {
            for (const TargetKind& kind : kTargetKinds)
                if (tag.Tag == kind.Tag)
                    m_Targets.push_back({Entity(handle, scene), kind.HalfExtents});
        });
    }
    TV_CONSOLE_LOG_INFO("MaskImageWriter cached {0} targets", m_Targets.size());
    return true;
}

void MaskImageWriter::BeginEpisode(uint32_t episode)
{
    const uint32_t perFile = m_Config.EpisodesPerFile, perChunk = perFile * m_Config.FilesPerChunk;
    // Only the first episode of a file queues an open. EndEpisode does nothing in this class, so a
    // file stays open until the next file command or StopSession.
    if (perFile == 0 || perChunk == 0 || episode % perFile != 0)
        return;
    const std::filesystem::path path = VideoFilePath(m_State.SessionDirectory, "observation.masks." + m_CameraName,
                                                     int32_t(episode / perChunk), int32_t((episode % perChunk) / perFile));
    try {
        std::filesystem::create_directories(path.parent_path());
    } catch (const std::filesystem::filesystem_error& error) {
        TV_CORE_ERROR("Failed to create video directory {}: {}", path.parent_path().string(), error.what());
        Queue(CloseFile {}); // this file's masks go nowhere
        return;
    }
    Queue(OpenFile {path.string()});
}

bool MaskImageWriter::WriteFrame(const StepContext&, uint32_t frameIndex)
{
    if (m_CameraIndex >= m_Config.Cameras.size())
        return false;
    const RecordingCamera& cameraConfig = m_Config.Cameras[m_CameraIndex];
    Entity camera = cameraConfig.Entity;
    if (!camera.IsValid() || !camera.HasComponent<CameraComponent>())
        return false;
    MaskFrameRequest request {frameIndex, cameraConfig.VideoWidth, cameraConfig.VideoHeight, glm::mat4(1.0f), {}};
    // World transforms: a camera or target under a parent is masked where it is drawn.
    Scene* scene = m_State.Scene;
    const glm::mat4 cameraWorld =
        scene ? scene->GetWorldSpaceTransformMatrix(camera) : camera.GetComponent<TransformComponent>().GetTransform();
    const glm::mat4 projection = camera.GetComponent<CameraComponent>().Camera.GetStandardDepthProjectionMatrix();
    // The inverse takes world space into the camera's space, and the projection then takes that
    // into clip space.
    request.ViewProjection = projection * glm::inverse(cameraWorld);
    for (MaskTarget& target : m_Targets) {
        // A target that has gone since Initialize is skipped, but the request is queued even with
        // no boxes, so the mask video still gets its frame.
        if (!target.Target.IsValid() || !target.Target.HasComponent<TransformComponent>())
            continue;
        const glm::vec3 centre = scene ? scene->GetWorldSpaceTransform(target.Target).Translation
                                       : target.Target.GetComponent<TransformComponent>().Translation;
        request.Boxes.push_back({centre, target.HalfExtents});
    }
    Queue(std::move(request));
    return true;
}

bool MaskImageWriter::IsBacklogged() const
{
    std::lock_guard lock(m_QueueMutex);
    // The limit is half of QueueCapacity: with 10, the sixth queued frame reports a backlog. Queue
    // itself refuses nothing, so holding back is up to the caller.
    return QueuedFrames() > QueueCapacity / 2;
}

// The caller must hold m_QueueMutex.
size_t MaskImageWriter::QueuedFrames() const
{
    size_t frames = 0;
    // File commands are left out of the count. The frame being encoded is included: it stays at
    // the front of the queue, and a moved-from variant keeps its alternative.
    for (const Item& item : m_MaskQueue)
        frames += std::holds_alternative<MaskFrameRequest>(item);
    return frames;
}

void MaskImageWriter::StartSession()
{
    std::lock_guard lock(m_QueueMutex);
    if (m_Running)
        return;
    m_Running = true;
    m_WriterThread = std::thread([this] { WriterLoop(); });
}

void MaskImageWriter::StopSession()
{
    {
        std::unique_lock lock(m_QueueMutex);
        if (!m_Running)
            return;
        // Every mask handed over is written: the file keeps its camera file's frame count.
        const auto start = std::chrono::steady_clock::now();
        // wait_for releases the mutex while it waits, so the writer thread can go on popping. It
        // times out each second only to report progress; there is no overall limit.
        while (!m_QueueDrained.wait_for(lock, std::chrono::seconds(1), [this] { return m_MaskQueue.empty(); }))
            if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(1))
                TV_CONSOLE_LOG_INFO("Finishing masks for camera [{}]: {} frames left to encode", m_CameraName, QueuedFrames());
        // Cleared only after the drain and under the mutex, so the writer thread sees an empty
        // queue together with the stop.
        m_Running = false;
    }
    m_QueueCondition.notify_all();
    // The join comes before the pipe is touched, because until then the pipe belongs to the writer
    // thread.
    m_WriterThread.join();
    m_Pipe.reset();
}

void MaskImageWriter::Queue(Item item)
{
    {
        std::lock_guard lock(m_QueueMutex);
        m_MaskQueue.push_back(std::move(item));
    }
    m_QueueCondition.notify_all();
}

void MaskImageWriter::WriterLoop()
{
    SetCurrentThreadName("MaskWriter");
    MaskRasteriser rasteriser;
    std::unique_lock lock(m_QueueMutex);
    while (true) {
        // The predicate is tested before sleeping, so an item queued or a stop made before this
        // point is not missed.
        m_QueueCondition.wait(lock, [this] { return !m_MaskQueue.empty() || !m_Running; });
        if (m_MaskQueue.empty())
            break; // stopped, nothing left
        Item item = std::move(m_MaskQueue.front());
        // Encoding runs unlocked so that WriteFrame can queue meanwhile. New items go to the back
        // and only this thread pops, so the front is still this item when the lock is taken again.
        lock.unlock();
        CarryOut(item, rasteriser);
        lock.lock();
        // Popped only once carried out, so StopSession's drain waits for the last write.
        m_MaskQueue.pop_front();
        if (m_MaskQueue.empty())
            m_QueueDrained.notify_all();
    }
}

void MaskImageWriter::CarryOut(Item& item, MaskRasteriser& rasteriser)
{
    if (OpenFile* open = std::get_if<OpenFile>(&item)) {
        m_Pipe.reset();
        m_Pipe = std::make_unique<FFmpegPipe>();
        const RecordingCamera& camera = m_Config.Cameras[m_CameraIndex];
        if (!m_Pipe->Open(MakeMaskVideoCommand("observation.masks." + m_CameraName, camera.VideoWidth, camera.VideoHeight,
                                               m_Fps, open->Path))) {
            TV_CORE_ERROR("MaskImageWriter: Failed to open FFmpeg pipe: {}", open->Path);
            // With no pipe, later masks are rasterised but dropped until the next OpenFile.
            m_Pipe.reset();
        }
    } else if (std::holds_alternative<CloseFile>(item)) {
        m_Pipe.reset();
    } else if (MaskFrameRequest* request = std::get_if<MaskFrameRequest>(&item); request && request->Width != 0) {
        const std::vector<uint8_t>& mask = rasteriser.Rasterise(*request, m_Config.EnableMaskJitter);
        // Three bytes per pixel: a 640 by 480 mask is 921600 bytes. The width is widened first so
        // that the product is computed in 64 bits.
        if (m_Pipe && m_Pipe->IsOpen())
            m_Pipe->Write(mask.data(), uint64_t(request->Width) * request->Height * 3);
    }
}

} // namespace Tovin::Data
