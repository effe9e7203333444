#include "Tovin/Recording/Writers/FFmpegWriter.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Thread.h"
#include "Tovin/Recording/FFmpegCommand.h"
#include "Tovin/Recording/FFmpegPipe.h"
#include "Tovin/Recording/FramePainter.h"
#include "Tovin/Recording/FrameRows.h"
#include "Tovin/Recording/HalfToRgba8.h"
#include "Tovin/Recording/RecordingSpecification.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/SceneRenderer/ScenePrepare.h"
#include "Tovin/Scene/Components/RenderComponents.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Data {

namespace {
constexpr uint64_t kTexelBytes = 8; // RGBA16F

// A renderer that defers its passes runs them here, on the flushing thread.
template <typename R>
void FlushPasses(R& renderer)
{
    if constexpr (requires { renderer.FlushDrawList(); })
        renderer.FlushDrawList();
}
} // namespace

FFmpegWriter::FFmpegWriter(bool nvenc) : m_Nvenc(nvenc) {}

FFmpegWriter::~FFmpegWriter()
{
    StopSession();
    FreeBuffers();
}

bool FFmpegWriter::Initialize(DataState* state, const ObserverConfig& config, uint64_t cameraIndex)
{
    rhi::IDevice* device = Renderer::GetDevice();
    if (!device) {
        TV_CORE_ERROR_TAG("FFmpegWriter", "Failed to retrieve NVRHI Device!");
        return false;
    }
    m_Device = device;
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
    if (!(m_Fps > 0.0)) {
        TV_CORE_WARN_TAG("FFmpegWriter", "VideoFramerate {} is not positive; using 30", m_Config.VideoFramerate);
        m_Fps = 30.0;
    }
    m_EncoderArguments = CameraEncoderArguments(m_Nvenc, m_Config.VideoCodec);

    TV_CONSOLE_LOG_INFO("FFmpeg Initialising Renderer");
    if (!m_State.Scene) {
        TV_CONSOLE_LOG_ERROR("FFmpeg Failed to Init Renderer, missing Scene Ptr");
    } else {
        for (uint64_t i = 0; i < PipelineDepth; ++i) {
            m_CommandLists.push_back(device->createCommandList());
            Ref<SceneRenderer> renderer =
                Ref<SceneRenderer>::Create(Ref<Scene>(m_State.Scene), MakeRecordingSpecification(m_Width, m_Height));
            renderer->GetOptions().ShowGrid = false;
            m_Renderers.push_back(renderer);
        }
    }
    rhi::TextureDesc desc;
    desc.width = m_Width;
    desc.height = m_Height;
    desc.format = rhi::Format::RGBA16_FLOAT;
    desc.debugName = "Recorder Staging Texture";
    for (uint64_t i = 0; i < PipelineDepth; ++i)
        m_ReadbackSlots.push_back({device->createStagingTexture(desc, rhi::CpuAccessMode::Read), device->createEventQuery()});
    return true;
}

void FFmpegWriter::BeginEpisode(uint32_t episode)
{
    TV_CONSOLE_LOG_INFO("Beginning Ffmpeg Episode {0} for Camera {1}", episode, m_CameraName);
    const uint32_t perFile = m_Config.EpisodesPerFile, perChunk = perFile * m_Config.FilesPerChunk;
    if (perFile == 0 || perChunk == 0)
        return; // refused before a session arms
    m_Episode = episode;
    m_ChunkIndex = int32_t(episode / perChunk);
    m_FileIndex = int32_t((episode % perChunk) / perFile);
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
        QueueCommand({CommandKind::Close, {}, {}}); // this file's frames go nowhere
        return;
    }
    QueueCommand({CommandKind::Open, path.string(), {}});
}

bool FFmpegWriter::WriteFrame(const StepContext&, uint32_t frameIndex)
{
    if (!m_Running) {
        TV_CONSOLE_LOG_ERROR("FFmpeg Write Frame called while m_Running is [{}]", m_Running ? "True" : "False");
        return false;
    }
    while (m_InFlight >= int64_t(PipelineDepth)) {
        if (!m_Running)
            return false;
        std::this_thread::yield();
    }
    if (m_Renderers.empty())
        return false;
    Ref<SceneRenderer> renderer = m_Renderers[m_NextRenderer];
    Entity camera = m_Config.Cameras[m_CameraIndex].Entity;
    if (!camera.IsValid() || !camera.HasComponent<CameraComponent>()) {
        TV_CONSOLE_LOG_ERROR("FFmpeg Write Frame missing camera entity");
        return false;
    }
    ScenePrepare::Prepare(*m_State.Scene, renderer, camera, 0, 0, m_Width, m_Height);
    // Counted only once queued: every counted frame reaches the file, so the file's frame count and the
    // episodes' times agree.
    ++m_FramesInFile;
    {
        std::lock_guard lock(m_RequestMutex);
        m_RequestQueue.push_back({renderer, frameIndex});
        ++m_InFlight;
    }
    m_RequestCondition.notify_one();
    m_NextRenderer = (m_NextRenderer + 1) % m_Renderers.size();
    return true;
}

void FFmpegWriter::EndEpisode(bool)
{
    m_EpisodeInfo = {m_CameraName, m_ChunkIndex, m_FileIndex, double(m_EpisodeStartFrame) / m_Fps,
                     double(m_FramesInFile) / m_Fps};
    if (m_Running) {
        {
            std::lock_guard lock(m_RequestMutex);
            m_FlushRequested = true;
        }
        m_RequestCondition.notify_all();
        std::unique_lock lock(m_FlushMutex);
        m_FlushDone.wait(lock, [this] { return !m_FlushRequested; });
    }
    // The file's last episode closes it now, instead of at the next file's start.
    const uint32_t perFile = m_Config.EpisodesPerFile;
    if (perFile > 0 && m_Episode % perFile == perFile - 1)
        QueueCommand({CommandKind::Close, {}, {}});
    TV_CONSOLE_LOG_INFO("FFmpegWriter Camera [{}] Episode Info: Chunk {}, File {}, Time {}-{}", m_CameraName,
                        m_EpisodeInfo.ChunkIndex, m_EpisodeInfo.FileIndex, m_EpisodeInfo.FromTimestamp,
                        m_EpisodeInfo.ToTimestamp);
}

bool FFmpegWriter::IsBacklogged() const
{
    if (m_InFlight >= int64_t(PipelineDepth))
        return true;
    std::lock_guard lock(m_CommandMutex);
    return m_CommandQueue.size() > CommandQueueLimit;
}

void FFmpegWriter::StartSession()
{
    TV_CONSOLE_LOG_INFO("Starting FFmpeg Writer session...");
    if (m_Running)
        return;
    m_Running = true;
    {
        std::lock_guard lock(m_CommandMutex);
        m_EncoderFinished = false;
    }
    m_ReadbackThread = std::thread([this] { ReadbackLoop(); });
    m_EncoderThread = std::thread([this] { EncoderLoop(); });
}

void FFmpegWriter::StopSession()
{
    if (m_Running) {
        TV_CONSOLE_LOG_INFO("Stopping FFmpeg Writer session...");
        {
            std::lock_guard lock(m_RequestMutex);
            m_Running = false;
        }
        m_RequestCondition.notify_all();
        m_ReadbackThread.join();
        {
            std::lock_guard lock(m_RequestMutex);
            m_RequestQueue.clear();
        }
        m_InFlight = 0;
        m_NextRenderer = 0;
        QueueCommand({CommandKind::Stop, {}, {}});
        {
            std::unique_lock lock(m_CommandMutex);
            const auto start = std::chrono::steady_clock::now();
            while (!m_EncoderDone.wait_for(lock, std::chrono::seconds(1), [this] { return m_EncoderFinished; })) {
                size_t frames = 0;
                for (const EncoderCommand& command : m_CommandQueue)
                    frames += command.Kind == CommandKind::Frame || command.Kind == CommandKind::Repeat;
                if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(1))
                    TV_CONSOLE_LOG_INFO("Finishing video for camera [{}]: {} frames left to encode", m_CameraName, frames);
            }
        }
        m_EncoderThread.join();
        if (m_Device)
            m_Device->waitForIdle();
        std::lock_guard lock(m_CommandMutex);
        for (EncoderCommand& command : m_CommandQueue)
            if (command.Kind == CommandKind::Frame)
                GiveBack({command.Frame.Data, command.Frame.Capacity});
        m_CommandQueue.clear();
    }
    m_Pipe.reset();
    if (m_LastFrameValid)
        GiveBack(m_LastFrame);
    m_LastFrame = {};
    m_LastFrameValid = false;
    ReleaseGpuObjects();
}

void FFmpegWriter::ReleaseGpuObjects()
{
    m_Renderers.clear();
    m_CommandLists.clear();
    m_ReadbackSlots.clear();
    if (m_Device) {
        m_Device->waitForIdle();
        m_Device->runGarbageCollection();
    }
}

void FFmpegWriter::QueueCommand(EncoderCommand command)
{
    {
        std::lock_guard lock(m_CommandMutex);
        m_CommandQueue.push_back(std::move(command));
    }
    m_CommandCondition.notify_all();
}

// --- readback thread ---

void FFmpegWriter::ReadbackLoop()
{
    SetCurrentThreadName("FFmpegReadback");
    // The recording renderers run every render command at once on the thread that flushes them.
    Renderer::BeginInlineSubmission();
    std::vector<PendingFrame> pending;
    uint32_t nextSlot = 0;
    while (true) {
        std::unique_lock lock(m_RequestMutex);
        m_RequestCondition.wait(lock, [this] { return !m_RequestQueue.empty() || !m_Running || m_FlushRequested; });
        // Requests still queued at the stop are carried out: each one is counted into its file.
        if (m_RequestQueue.empty() && !m_Running)
            break;
        if (m_FlushRequested && m_RequestQueue.empty()) {
            lock.unlock();
            for (const PendingFrame& frame : pending)
                ReadBack(frame);
            pending.clear();
            std::lock_guard flush(m_FlushMutex);
            m_FlushRequested = false;
            m_FlushDone.notify_all();
            continue;
        }
        RenderRequest request = std::move(m_RequestQueue.front());
        m_RequestQueue.pop_front();
        lock.unlock();
        SubmitRequest(request, pending, nextSlot);
    }
    if (!pending.empty()) {
        TV_CORE_INFO("FFmpegWriter: Flushing pipeline tail from frame {} to {}", pending.front().FrameIndex,
                     pending.back().FrameIndex);
        for (const PendingFrame& frame : pending)
            ReadBack(frame);
    }
    Renderer::EndInlineSubmission();
}

void FFmpegWriter::SubmitRequest(RenderRequest& request, std::vector<PendingFrame>& pending, uint32_t& nextSlot)
{
    const uint32_t k = request.FrameIndex;
    PendingFrame frame {k, -1};
    FlushPasses(*request.Renderer);
    Ref<Image2D> image = request.Renderer->GetFinalPassImage();
    if (image)
        image = FramePainter::PaintAfterFlush(*image, k) ? image : nullptr;
    if (!image) {
        TV_CORE_ERROR("FFmpegWriter: finalImage is null for frame {0}!", k);
    } else if (rhi::TextureHandle texture = image->GetTextureHandle(); !texture) {
        TV_CORE_ERROR("FFmpegWriter: Image handle is null for frame {0}!", k);
    } else {
        ReadbackSlot& slot = m_ReadbackSlots[nextSlot];
        rhi::ICommandList* list = m_CommandLists[nextSlot];
        m_Device->resetEventQuery(slot.Query);
        list->open();
        list->copyTexture(slot.StagingTexture, rhi::TextureSlice {}, texture, rhi::TextureSlice {});
        list->close();
        RenderCommandBuffer::LockQueueMutex();
        m_Device->executeCommandLists(&list, 1);
        m_Device->setEventQuery(slot.Query, rhi::CommandQueue::Graphics);
        RenderCommandBuffer::UnlockQueueMutex();
        frame.Slot = int32_t(nextSlot);
        nextSlot = (nextSlot + 1) % uint32_t(m_ReadbackSlots.size());
    }
    // A lost image keeps its place in the order: it becomes a repeat of the previous frame when read back.
    pending.push_back(frame);
    if (pending.size() >= PipelineDepth) {
        ReadBack(pending.front());
        pending.erase(pending.begin());
    }
    request.Renderer = nullptr;
}

void FFmpegWriter::ReadBack(const PendingFrame& frame)
{
    EncoderCommand command {CommandKind::Repeat, {}, {}};
    if (frame.Slot >= 0) {
        ReadbackSlot& slot = m_ReadbackSlots[frame.Slot];
        m_Device->waitEventQuery(slot.Query);
        size_t pitch = 0;
        const uint8_t* mapped = static_cast<const uint8_t*>(
            m_Device->mapStagingTexture(slot.StagingTexture, rhi::TextureSlice {}, rhi::CpuAccessMode::Read, &pitch));
        const uint64_t row = uint64_t(m_Width) * kTexelBytes;
        if (mapped && pitch >= row) {
            HostBuffer buffer = TakeBuffer(row * m_Height);
            CopyMappedRows(mapped, pitch, buffer.Data, row, m_Height);
            command.Kind = CommandKind::Frame;
            command.Frame = {m_Width, m_Height, buffer.Data, buffer.Capacity, frame.FrameIndex};
        }
        if (mapped)
            m_Device->unmapStagingTexture(slot.StagingTexture);
    }
    command.Frame.FrameIndex = frame.FrameIndex;
    QueueCommand(std::move(command));
    --m_InFlight;
}

FFmpegWriter::HostBuffer FFmpegWriter::TakeBuffer(uint64_t size)
{
    std::lock_guard lock(m_PoolMutex);
    if (m_BufferPool.empty()) {
        TV_CORE_WARN_TAG("FFmpegWriter", "Buffer pool empty, allocating new Host Buffer. Possible leak or severe backlog.");
        return {size ? static_cast<uint8_t*>(std::malloc(size)) : nullptr, size};
    }
    HostBuffer buffer = m_BufferPool.front();
    m_BufferPool.pop_front();
    if (buffer.Capacity < size) {
        std::free(buffer.Data);
        buffer = {static_cast<uint8_t*>(std::malloc(size)), size};
    }
    return buffer;
}

void FFmpegWriter::GiveBack(HostBuffer buffer)
{
    if (!buffer.Data)
        return;
    std::lock_guard lock(m_PoolMutex);
    m_BufferPool.push_back(buffer);
}

void FFmpegWriter::FreeBuffers()
{
    std::lock_guard lock(m_PoolMutex);
    for (HostBuffer& buffer : m_BufferPool)
        std::free(buffer.Data);
    m_BufferPool.clear();
}

// --- encoder thread ---

void FFmpegWriter::EncoderLoop()
{
    SetCurrentThreadName("FFmpegEncoder");
    while (true) {
        std::unique_lock lock(m_CommandMutex);
        m_CommandCondition.wait(lock, [this] { return !m_CommandQueue.empty(); });
        EncoderCommand command = std::move(m_CommandQueue.front());
        m_CommandQueue.pop_front();
        lock.unlock();
        if (command.Kind == CommandKind::Stop)
            break;
        Encode(command);
    }
    m_Pipe.reset();
    std::lock_guard lock(m_CommandMutex);
    m_EncoderFinished = true;
    m_EncoderDone.notify_all();
}

void FFmpegWriter::Encode(EncoderCommand& command)
{
    const uint64_t frameBytes = uint64_t(m_Width) * m_Height * 4;
    const auto forgetLastFrame = [this] {
        if (m_LastFrameValid)
            GiveBack(m_LastFrame);
        m_LastFrame = {};
        m_LastFrameValid = false;
    };
    switch (command.Kind) {
    case CommandKind::Open: {
        m_Pipe.reset();
        forgetLastFrame();
        m_Pipe = std::make_unique<FFmpegPipe>();
        const std::string key = "observation.images." + m_CameraName;
        if (!m_Pipe->Open(MakeCameraVideoCommand(key, m_Width, m_Height, m_Fps, m_EncoderArguments, command.Path))) {
            TV_CORE_ERROR_TAG("FFmpegWriter", "Failed to open FFmpeg encoder for file: {}", command.Path);
            m_Pipe.reset();
        }
        break;
    }
    case CommandKind::Close:
        m_Pipe.reset();
        forgetLastFrame();
        break;
    case CommandKind::Frame: {
        EncodedFrame& frame = command.Frame;
        HalfToRgba8(frame.Data, frame.Data, size_t(frame.Width) * frame.Height);
        if (m_Pipe && m_Pipe->IsOpen()) {
            ProcessPending(frame);
            m_Pipe->Write(frame.Data, frameBytes);
        }
        forgetLastFrame();
        m_LastFrame = {frame.Data, frame.Capacity};
        m_LastFrameValid = true;
        break;
    }
    case CommandKind::Repeat:
        if (m_Pipe && m_Pipe->IsOpen()) {
            if (!m_LastFrameValid) {
                m_LastFrame = TakeBuffer(frameBytes * 2);
                std::memset(m_LastFrame.Data, 0, frameBytes);
                m_LastFrameValid = m_LastFrame.Data != nullptr;
            }
            if (m_LastFrameValid)
                m_Pipe->Write(m_LastFrame.Data, frameBytes);
        }
        break;
    case CommandKind::Stop: break;
    }
}

} // namespace Tovin::Data
