/*
 * Carries one camera's rendered frames to an FFmpeg encoder over three threads. The main thread
 * takes a renderer and submits frame, open and close entries; the render thread runs them in order
 * and copies the images into a ring of staging slots; finished copies are read back into host
 * buffers and queued for the encoder thread, which converts and writes them. Order is kept
 * throughout, so a frame lands in the file that was open when it was submitted. m_ListMutex guards
 * entries and pending frames; the command queue, buffer pool and free renderers have their own
 * mutexes.
 */
#include "Tovin/Recording/Writers/CameraFrameSession.h"

#include <cstdlib>
#include <cstring>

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
#include "Tovin/Scene/Scene.h"

namespace Tovin::Data {

namespace {
constexpr uint64_t kTexelBytes = 8; // RGBA16F
} // namespace

CameraFrameSession::CameraFrameSession(rhi::IDevice* device, Scene* scene, Settings settings)
    : m_Device(device), m_Settings(std::move(settings)), m_Scene(scene)
{
    rhi::TextureDesc desc;
    desc.width = m_Settings.Width;
    desc.height = m_Settings.Height;
    desc.format = rhi::Format::RGBA16_FLOAT;
    desc.debugName = "Recorder Staging Texture";
    for (uint32_t i = 0; i < SlotCount; ++i)
        m_Slots.push_back({m_Device->createStagingTexture(desc, rhi::CpuAccessMode::Read), m_Device->createEventQuery(),
                           m_Device->createCommandList()});
}

CameraFrameSession::~CameraFrameSession()
{
    // Stop is queued behind the earlier commands, so the encoder finishes them before the join.
    // Buffers still queued because no thread ran go back to the pool, which is freed last; a
    // buffer missing from the pool by then would leak.
    if (m_EncoderThread.joinable()) {
        QueueCommand({CommandKind::Stop, {}, {}, 0});
        m_EncoderThread.join();
    }
    for (EncoderCommand& command : m_CommandQueue)
        GiveBack(command.Buffer);
    m_Pipe.reset();
    if (m_LastFrameValid)
        GiveBack(m_LastFrame);
    for (HostBuffer& buffer : m_BufferPool)
        std::free(buffer.Data);
}

// --- main thread ---

void CameraFrameSession::Start()
{
    if (m_Started || m_Stopped)
        return;
    m_Started = true;
    m_EncoderThread = std::thread([this] { EncoderLoop(); });
}

Ref<SceneRenderer> CameraFrameSession::TakeRenderer()
{
    {
        std::lock_guard lock(m_RendererMutex);
        if (!m_FreeRenderers.empty()) {
            Ref<SceneRenderer> renderer = std::move(m_FreeRenderers.back());
            m_FreeRenderers.pop_back();
            return renderer;
        }
    }
    // With no free renderer a new one is made, so their number grows to what is in flight at once.
    // Callers must expect null once the session is stopped.
    if (!m_Scene || m_Stopped)
        return nullptr;
    Ref<SceneRenderer> renderer =
        Ref<SceneRenderer>::Create(m_Scene, MakeRecordingSpecification(m_Settings.Width, m_Settings.Height));
    renderer->GetOptions().ShowGrid = false;
    // m_Renderers keeps hold of the renderers made here, so Stop can detach them from the scene
    // even while they are out of the free list.
    m_Renderers.push_back(renderer);
    return renderer;
}

void CameraFrameSession::SubmitFrame(Ref<SceneRenderer> renderer, uint32_t frameIndex)
{
    Submit({CommandKind::Frame, std::move(renderer), frameIndex, {}, 0});
}

void CameraFrameSession::SubmitOpen(std::string path) { Submit({CommandKind::Open, nullptr, 0, std::move(path), 0}); }

void CameraFrameSession::SubmitClose() { Submit({CommandKind::Close, nullptr, 0, {}, 0}); }

void CameraFrameSession::Submit(Entry entry)
{
    if (m_Stopped)
        return;
    // The swap count lets Stop tell whether this entry has already been handed to the render
    // thread.
    entry.Swap = Renderer::GetQueueSwapCount();
    {
        std::lock_guard lock(m_ListMutex);
        m_Entries.push_back(std::move(entry));
    }
    // The closure names no entry: a run takes the front one, and the order matches because entry
    // and closure are both queued here. shared_from_this keeps the session alive until the closure
    // has run, so the session must be owned by a shared_ptr.
    Renderer::Submit([self = shared_from_this()]() {
        std::lock_guard lock(self->m_ListMutex);
        self->RunNextEntry();
    });
}

void CameraFrameSession::Stop()
{
    if (m_Stopped)
        return;
    m_Stopped = true;
    {
        // The render thread carries out what it was handed; what is still in this thread's queue is done here,
        // in order, after it.
        std::unique_lock lock(m_ListMutex);
        const uint64_t swap = Renderer::GetQueueSwapCount();
        // Entries with an older swap count belong to the render thread and are waited for: at
        // count 7, entries marked 6 must run there first, and those marked 7 are run below. The
        // wait releases m_ListMutex, without which the render thread could not go on.
        m_EntryRun.wait(lock, [&] { return m_Entries.empty() || m_Entries.front().Swap >= swap; });
        std::vector<uint32_t> tail;
        for (const PendingFrame& frame : m_Pending)
            tail.push_back(frame.FrameIndex);
        for (const Entry& entry : m_Entries)
            if (entry.Kind == CommandKind::Frame)
                tail.push_back(entry.FrameIndex);
        if (!tail.empty())
            TV_CORE_INFO("FFmpegWriter: Flushing pipeline tail from frame {} to {}", tail.front(), tail.back());
        while (!m_Entries.empty())
            RunNextEntry();
        ReadBackAll();
        // Every copy was waited for, and each came after its renderer's passes: nothing on the device uses the
        // slots or the renderers any more.
        m_Slots.clear();
    }
    if (m_EncoderThread.joinable()) {
        // Queued after the last read-back, so the encoder gets the remaining frames before it
        // ends.
        QueueCommand({CommandKind::Stop, {}, {}, 0});
        m_EncoderThread.join();
    }
    for (const Ref<SceneRenderer>& renderer : m_Renderers)
        renderer->SetScene(nullptr);
    m_Renderers.clear();
    std::lock_guard lock(m_RendererMutex);
    m_FreeRenderers.clear();
    m_Scene = nullptr;
}

bool CameraFrameSession::IsBacklogged() const
{
    std::lock_guard lock(m_CommandMutex);
    return m_CommandQueue.size() > CommandQueueLimit;
}

// --- under m_ListMutex: the render thread, or the stop ---

void CameraFrameSession::RunNextEntry()
{
    if (m_Entries.empty())
        return; // carried out by the stop
    Entry entry = std::move(m_Entries.front());
    m_Entries.pop_front();
    if (entry.Kind == CommandKind::Frame) {
        DrawFrame(std::move(entry.Renderer), entry.FrameIndex);
    } else {
        // Frames still in the slots were submitted before this open or close, so they are read
        // back first; otherwise they would miss their own file.
        ReadBackAll();
        QueueCommand({entry.Kind, std::move(entry.Path), {}, 0});
    }
    m_EntryRun.notify_all();
}

void CameraFrameSession::DrawFrame(Ref<SceneRenderer> renderer, uint32_t frameIndex)
{
    // Frames whose work is done go on at once: their renderers come free for the main thread.
    while (!m_Pending.empty() &&
           (m_Pending.front().Slot < 0 || m_Device->pollEventQuery(m_Slots[m_Pending.front().Slot].Query)))
        ReadBackOldest();
    // Pending frames hold slots in ring order, so if the next slot is taken, its frame is the
    // oldest copy. Reading it back waits for the device, which limits the copies in flight to
    // SlotCount.
    const auto slotInUse = [this] {
        for (const PendingFrame& frame : m_Pending)
            if (frame.Slot == int32_t(m_NextSlot))
                return true;
        return false;
    };
    while (slotInUse())
        ReadBackOldest();

    // The pending frame holds the renderer until read-back, so the main thread cannot get it again
    // while its image is still being copied.
    PendingFrame frame {frameIndex, -1, renderer};
    renderer->FlushDrawList();
    Ref<Image2D> image = renderer->GetFinalPassImage();
    if (image)
        image = FramePainter::PaintAfterFlush(*image, frameIndex) ? image : nullptr;
    if (!image) {
        TV_CORE_ERROR("FFmpegWriter: finalImage is null for frame {0}!", frameIndex);
    } else if (rhi::TextureHandle texture = image->GetTextureHandle(); !texture) {
        TV_CORE_ERROR("FFmpegWriter: Image handle is null for frame {0}!", frameIndex);
    } else {
        // The copy goes ahead of the slot's query, which the read-back waits for.
        Slot& slot = m_Slots[m_NextSlot];
        rhi::ICommandList* list = slot.CommandList;
        // Without the reset, the query could still report the slot's previous copy as done.
        m_Device->resetEventQuery(slot.Query);
        list->open();
        list->copyTexture(slot.StagingTexture, rhi::TextureSlice {}, texture, rhi::TextureSlice {});
        list->close();
        // The queue mutex spans both calls, so no submission made under the same mutex comes
        // between the copy and its query.
        RenderCommandBuffer::LockQueueMutex();
        m_Device->executeCommandLists(&list, 1);
        m_Device->setEventQuery(slot.Query, rhi::CommandQueue::Graphics);
        RenderCommandBuffer::UnlockQueueMutex();
        frame.Slot = int32_t(m_NextSlot);
        m_NextSlot = (m_NextSlot + 1) % SlotCount;
    }
    // A lost image keeps its place in the order: it becomes a repeat of the previous frame when read back.
    m_Pending.push_back(std::move(frame));
}

void CameraFrameSession::ReadBackOldest()
{
    PendingFrame frame = std::move(m_Pending.front());
    m_Pending.pop_front();
    // The command starts as a repeat and becomes a frame once the pixels are copied, so a pending
    // frame yields exactly one command either way and the video keeps its length.
    EncoderCommand command {CommandKind::Repeat, {}, {}, frame.FrameIndex};
    if (frame.Slot >= 0) {
        Slot& slot = m_Slots[frame.Slot];
        m_Device->waitEventQuery(slot.Query);
        size_t pitch = 0;
        const uint8_t* mapped = static_cast<const uint8_t*>(
            m_Device->mapStagingTexture(slot.StagingTexture, rhi::TextureSlice {}, rhi::CpuAccessMode::Read, &pitch));
        const uint64_t row = uint64_t(m_Settings.Width) * kTexelBytes;
        if (mapped && pitch >= row) {
            command.Buffer = TakeBuffer(row * m_Settings.Height);
            CopyMappedRows(mapped, pitch, command.Buffer.Data, row, m_Settings.Height);
            command.Kind = CommandKind::Frame;
        }
        if (mapped)
            m_Device->unmapStagingTexture(slot.StagingTexture);
    }
    QueueCommand(std::move(command));
    GiveBackRenderer(std::move(frame.Renderer));
}

void CameraFrameSession::ReadBackAll()
{
    while (!m_Pending.empty())
        ReadBackOldest();
}

void CameraFrameSession::GiveBackRenderer(Ref<SceneRenderer> renderer)
{
    if (!renderer)
        return;
    std::lock_guard lock(m_RendererMutex);
    m_FreeRenderers.push_back(std::move(renderer));
}

// --- shared ---

void CameraFrameSession::QueueCommand(EncoderCommand command)
{
    {
        std::lock_guard lock(m_CommandMutex);
        m_CommandQueue.push_back(std::move(command));
    }
    m_CommandCondition.notify_all();
}

CameraFrameSession::HostBuffer CameraFrameSession::TakeBuffer(uint64_t size)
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

void CameraFrameSession::GiveBack(HostBuffer buffer)
{
    if (!buffer.Data)
        return;
    std::lock_guard lock(m_PoolMutex);
    m_BufferPool.push_back(buffer);
}

// --- encoder thread ---

void CameraFrameSession::EncoderLoop()
{
    SetCurrentThreadName("FFmpegEncoder");
    while (true) {
        std::unique_lock lock(m_CommandMutex);
        m_CommandCondition.wait(lock, [this] { return !m_CommandQueue.empty(); });
        EncoderCommand command = std::move(m_CommandQueue.front());
        m_CommandQueue.pop_front();
        // Unlocked before encoding, so that other threads can queue commands while a frame is
        // written.
        lock.unlock();
        if (command.Kind == CommandKind::Stop)
            break;
        Encode(command);
    }
    m_Pipe.reset();
}

void CameraFrameSession::Encode(EncoderCommand& command)
{
    const uint64_t frameBytes = uint64_t(m_Settings.Width) * m_Settings.Height * 4;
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
        const std::string key = "observation.images." + m_Settings.CameraName;
        if (!m_Pipe->Open(MakeCameraVideoCommand(key, m_Settings.Width, m_Settings.Height, m_Settings.Fps,
                                                 m_Settings.EncoderArguments, command.Path))) {
            // A failed open leaves no pipe: frames are still converted and their buffers reused,
            // but nothing is written until an open succeeds.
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
        // Converted in place: 8 bytes per texel shrink to 4, so the result fills the first half of
        // the buffer, which is the part written.
        HalfToRgba8(command.Buffer.Data, command.Buffer.Data, size_t(m_Settings.Width) * m_Settings.Height);
        if (m_Pipe && m_Pipe->IsOpen())
            m_Pipe->Write(command.Buffer.Data, frameBytes);
        // The old frame goes back to the pool before this one takes its place as the source of
        // repeats. Clearing command.Buffer completes the handover, so one buffer does not get two
        // owners.
        forgetLastFrame();
        m_LastFrame = command.Buffer;
        m_LastFrameValid = true;
        command.Buffer = {};
        break;
    }
    case CommandKind::Repeat:
        if (m_Pipe && m_Pipe->IsOpen()) {
            if (!m_LastFrameValid) {
                // With no earlier frame in this file, a zeroed picture is written. The buffer is
                // asked for at twice the RGBA8 size, which is the size of a half-float frame, so
                // the pool can reuse it for one: at 640 x 480 that is 2,457,600 bytes, not
                // 1,228,800.
                m_LastFrame = TakeBuffer(frameBytes * 2);
                if (m_LastFrame.Data)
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
