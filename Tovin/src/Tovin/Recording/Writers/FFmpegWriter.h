#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Recording/Writers/VideoWriter.h"

namespace Tovin {
class FFmpegPipe;
class SceneRenderer;
} // namespace Tovin

namespace Tovin::Data {

// One frame on its way to the encoder. The readback thread fills Data with the frame's RGBA16F rows
// (Width x 8 bytes each, tight); the encoder thread converts them in place to RGBA8 (the first
// Width x Height x 4 bytes) before ProcessPending and the write.
struct EncodedFrame {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint8_t* Data = nullptr;
    uint64_t Capacity = 0;
    uint32_t FrameIndex = 0;
};

// Records one camera as video through an ffmpeg child per file, one file per EpisodesPerFile episodes
// under "videos/observation.images.<camera>/chunk-NNN/file-NNN.mp4".
//
// Three threads: the caller's (main) fills one of PipelineDepth scene renderers with the frame's draw
// lists; the readback thread runs the renderer's passes, copies the final image into a staging texture and
// reads copies back PipelineDepth - 1 frames later into pooled host buffers; the encoder thread converts
// them and writes them into the pipe. Every frame WriteFrame queues reaches the file: one whose image is
// lost on the way is replaced by the file's previous frame (black when there is none).
class FFmpegWriter : public VideoWriter {
public:
    static constexpr uint64_t PipelineDepth = 3;
    static constexpr uint64_t CommandQueueLimit = 5;

    explicit FFmpegWriter(bool nvenc);
    ~FFmpegWriter() override;

    bool Initialize(DataState* state, const ObserverConfig& config, uint64_t cameraIndex) override;
    void StartSession() override;
    void StopSession() override;
    void BeginEpisode(uint32_t episode) override;
    void EndEpisode(bool success) override;
    bool WriteFrame(const StepContext& tick, uint32_t frameIndex) override;
    bool IsBacklogged() const override;
    EpisodeVideoInfo GetEpisodeVideoInfo() const override { return m_EpisodeInfo; }

    // Frames counted into the current file.
    int64_t GetFramesInFile() const { return m_FramesInFile; }

private:
    struct HostBuffer {
        uint8_t* Data = nullptr;
        uint64_t Capacity = 0;
    };
    struct ReadbackSlot {
        rhi::StagingTextureHandle StagingTexture;
        rhi::EventQueryHandle Query;
    };
    struct RenderRequest {
        Ref<SceneRenderer> Renderer;
        uint32_t FrameIndex = 0;
    };
    // Open starts a file, Close ends it, Frame writes one, Repeat writes the file's last frame again.
    enum class CommandKind : uint32_t { Open = 0, Frame = 1, Repeat = 2, Close = 3, Stop = 4 };
    struct EncoderCommand {
        CommandKind Kind = CommandKind::Stop;
        std::string Path; // Open
        EncodedFrame Frame; // Frame
    };
    // A frame between its copy and its readback; no slot when its image was lost.
    struct PendingFrame {
        uint32_t FrameIndex = 0;
        int32_t Slot = -1;
    };

    void ReadbackLoop();
    void SubmitRequest(RenderRequest& request, std::vector<PendingFrame>& pending, uint32_t& nextSlot);
    void ReadBack(const PendingFrame& frame);
    void EncoderLoop();
    void Encode(EncoderCommand& command);
    void QueueCommand(EncoderCommand command);
    HostBuffer TakeBuffer(uint64_t size);
    void GiveBack(HostBuffer buffer);
    void FreeBuffers();
    void ReleaseGpuObjects();

    bool m_Nvenc;
    std::vector<std::string> m_EncoderArguments;
    uint32_t m_CameraIndex = 0;
    std::string m_CameraName;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    double m_Fps = 30.0;

    std::vector<Ref<SceneRenderer>> m_Renderers;
    uint64_t m_NextRenderer = 0;
    rhi::DeviceHandle m_Device;
    std::vector<rhi::CommandListHandle> m_CommandLists;
    std::vector<ReadbackSlot> m_ReadbackSlots;

    std::thread m_ReadbackThread;
    std::mutex m_RequestMutex;
    std::deque<RenderRequest> m_RequestQueue;
    std::condition_variable m_RequestCondition;

    std::thread m_EncoderThread;
    mutable std::mutex m_CommandMutex;
    std::deque<EncoderCommand> m_CommandQueue;
    std::condition_variable m_CommandCondition;
    std::condition_variable m_EncoderDone;
    bool m_EncoderFinished = false; // under m_CommandMutex

    std::atomic<int64_t> m_InFlight = 0;
    std::mutex m_PoolMutex;
    std::deque<HostBuffer> m_BufferPool;
    std::atomic<bool> m_Running = false;
    std::atomic<bool> m_FlushRequested = false;
    std::mutex m_FlushMutex;
    std::condition_variable m_FlushDone;

    // Encoder thread only.
    std::unique_ptr<FFmpegPipe> m_Pipe;
    HostBuffer m_LastFrame; // the file's last written frame, kept for Repeat
    bool m_LastFrameValid = false;

    uint32_t m_Episode = 0;
    int32_t m_ChunkIndex = 0;
    int32_t m_FileIndex = 0;
    int64_t m_FramesInFile = 0;
    int64_t m_EpisodeStartFrame = 0;
    EpisodeVideoInfo m_EpisodeInfo;
};

} // namespace Tovin::Data
