#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/Device.h"

namespace Tovin {
class FFmpegPipe;
class Scene;
class SceneRenderer;
} // namespace Tovin

namespace Tovin::Data {

// One camera's frames from their scene renderers to the encoder pipe, shared by the main thread, the render
// thread's commands and the encoder thread; the last of them to let go destroys it.
//
// The main thread prepares a renderer (TakeRenderer) and hands it over (SubmitFrame); the frames and the file
// commands (SubmitOpen, SubmitClose) form one ordered list, and each becomes a render command that carries out the
// list's next entry. So a frame is drawn on the render thread after every render command the main thread recorded
// before it (the sky, the meshes it draws), in the device queue the render thread owns. The frame's final image is
// copied into the next of SlotCount staging images ahead of the slot's event query, and read back into a host
// buffer when the slot comes round again (or a file command needs every frame), after the query says the frame's
// work is done. The encoder thread converts the buffers and writes them into the pipe, in the list's order.
// Stop, on the main thread, waits for the entries already handed to the render thread, carries out the rest
// itself (under the queue's lock, as every submission), reads every frame back and ends the encoder, so the files
// are complete when it returns. Every frame handed over reaches the file: one whose image is lost is replaced by
// the file's previous frame.
class CameraFrameSession : public std::enable_shared_from_this<CameraFrameSession> {
public:
    static constexpr uint32_t SlotCount = 3;
    static constexpr uint64_t CommandQueueLimit = 5;

    struct Settings {
        std::string CameraName;
        uint32_t Width = 0;
        uint32_t Height = 0;
        double Fps = 30.0;
        std::vector<std::string> EncoderArguments;
    };

    CameraFrameSession(rhi::IDevice* device, Scene* scene, Settings settings);
    ~CameraFrameSession();
    CameraFrameSession(const CameraFrameSession&) = delete;
    CameraFrameSession& operator=(const CameraFrameSession&) = delete;

    // Main thread.
    void Start();
    bool IsStarted() const { return m_Started; }
    // A renderer no frame in flight uses, made when there is none.
    Ref<SceneRenderer> TakeRenderer();
    void SubmitFrame(Ref<SceneRenderer> renderer, uint32_t frameIndex);
    void SubmitOpen(std::string path);
    void SubmitClose();
    // Every entry handed over reaches the file, which is closed when Stop returns; the GPU objects are gone then.
    void Stop();
    // More frames wait for the encoder than it should hold.
    bool IsBacklogged() const;

private:
    enum class CommandKind : uint32_t { Open = 0, Frame = 1, Repeat = 2, Close = 3, Stop = 4 };
    struct HostBuffer {
        uint8_t* Data = nullptr;
        uint64_t Capacity = 0;
    };
    struct EncoderCommand {
        CommandKind Kind = CommandKind::Stop;
        std::string Path; // Open
        HostBuffer Buffer; // Frame
        uint32_t FrameIndex = 0;
    };
    struct Slot {
        rhi::StagingTextureHandle StagingTexture;
        rhi::EventQueryHandle Query;
        rhi::CommandListHandle CommandList;
    };
    // A frame between its copy and its read-back; no slot when its image was lost.
    struct PendingFrame {
        uint32_t FrameIndex = 0;
        int32_t Slot = -1;
        Ref<SceneRenderer> Renderer;
    };

    // An entry of the ordered list: a frame (with its renderer) or a file command (Open with its path, Close).
    struct Entry {
        CommandKind Kind = CommandKind::Frame;
        Ref<SceneRenderer> Renderer;
        uint32_t FrameIndex = 0;
        std::string Path;
        uint64_t Swap = 0; // the render queues' swap count when it was submitted
    };

    void Submit(Entry entry);
    // Under m_ListMutex: the render thread's commands, and the stop on the main thread.
    void RunNextEntry();
    void DrawFrame(Ref<SceneRenderer> renderer, uint32_t frameIndex);
    void ReadBackOldest();
    void ReadBackAll();
    void GiveBackRenderer(Ref<SceneRenderer> renderer);

    // Encoder thread.
    void EncoderLoop();
    void Encode(EncoderCommand& command);

    void QueueCommand(EncoderCommand command);
    HostBuffer TakeBuffer(uint64_t size);
    void GiveBack(HostBuffer buffer);

    rhi::IDevice* m_Device;
    Settings m_Settings;
    bool m_Started = false; // main thread
    bool m_Stopped = false; // main thread

    // Every renderer made, for the stop (main thread); the free ones (any thread, under m_RendererMutex).
    Ref<Scene> m_Scene;
    std::vector<Ref<SceneRenderer>> m_Renderers;
    std::mutex m_RendererMutex;
    std::vector<Ref<SceneRenderer>> m_FreeRenderers;

    // The ordered list and the frames between their copy and their read-back.
    std::mutex m_ListMutex;
    std::condition_variable m_EntryRun;
    std::deque<Entry> m_Entries;
    std::vector<Slot> m_Slots;
    uint32_t m_NextSlot = 0;
    std::deque<PendingFrame> m_Pending;

    std::thread m_EncoderThread;
    mutable std::mutex m_CommandMutex;
    std::deque<EncoderCommand> m_CommandQueue;
    std::condition_variable m_CommandCondition;

    std::mutex m_PoolMutex;
    std::deque<HostBuffer> m_BufferPool;

    // Encoder thread.
    std::unique_ptr<FFmpegPipe> m_Pipe;
    HostBuffer m_LastFrame; // the file's last written frame, kept for Repeat
    bool m_LastFrameValid = false;
};

} // namespace Tovin::Data
