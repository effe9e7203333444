/*
 * Passes camera requests and finished frames between client threads and the main thread under one
 * mutex. Submit fills m_Pending, ProcessQueued renders it through m_Pool and Publish moves the
 * frames to m_Ready and wakes a client in WaitForFrames, which then calls TakeFrames. ReturnFrames
 * closes the loop by giving pixel memory back for the next batch. Rendering runs without the lock,
 * so clients are not held up by it.
 */
#include "Tovin/Recording/GrpcStepCapture.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "Tovin/Scene/Components/RenderComponents.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

GrpcStepCapture::GrpcStepCapture(Scene* scene) : m_Scene(scene) {}

GrpcStepCapture::~GrpcStepCapture() = default;

void GrpcStepCapture::Submit(std::vector<StepCaptureRequest> requests)
{
    std::vector<CapturedFrame> untaken;
    {
        std::lock_guard lock(m_Mutex);
        m_Pending.swap(requests);
        m_Ready.swap(untaken);
        m_IsPending = true;
        // Cleared together with the old frames, so a wait after this Submit does not succeed on
        // the previous batch.
        m_IsReady = false;
    }
    // The replaced lists go outside the lock.
}

void GrpcStepCapture::ProcessQueued()
{
    std::vector<StepCaptureRequest> requests;
    {
        std::lock_guard lock(m_Mutex);
        m_IsPending = false;
        requests.swap(m_Pending);
    }
    if (requests.empty())
        return;

    std::vector<std::vector<uint8_t>> spare;
    {
        std::lock_guard lock(m_Mutex);
        spare.swap(m_SpareBuffers);
    }
    size_t nextSpare = 0;
    // Holds the scene for this batch only; the reference goes when the function returns.
    Ref<Scene> scene(m_Scene);
    std::vector<CapturedFrame> frames;
    frames.reserve(requests.size());
    for (const StepCaptureRequest& request : requests) {
        // A request that cannot be captured is skipped, so there may be fewer frames than
        // requests: match them by Name, not by position.
        Entity camera = scene->TryGetEntityWithUUID(request.EntityID);
        if (!camera.IsValid() || !camera.HasComponent<CameraComponent>())
            continue;
        int32_t width = request.Width;
        int32_t height = request.Height;
        // One zero side replaces both: 640x0 is captured at the full viewport size.
        if (width == 0 || height == 0) {
            width = int32_t(scene->GetViewportWidth());
            height = int32_t(scene->GetViewportHeight());
        }
        const CaptureResult result = m_Pool.Capture(scene, camera, width, height);
        if (!result.Ok)
            continue;
        CapturedFrame& frame = frames.emplace_back();
        frame.Name = request.Name;
        frame.Width = result.Width;
        frame.Height = result.Height;
        // Clients ask for the same cameras step after step: frame i takes the memory of the last batch's i.
        if (nextSpare < spare.size())
            frame.Pixels = std::move(spare[nextSpare++]);
        // Copied at once, because the next capture of the same size overwrites result.Data. assign
        // reuses the spare's memory when its capacity is enough.
        frame.Pixels.assign(result.Data, result.Data + size_t(result.Height) * result.Stride);
    }
    Publish(std::move(frames));
}

void GrpcStepCapture::Publish(std::vector<CapturedFrame> frames)
{
    {
        std::lock_guard lock(m_Mutex);
        m_Ready.swap(frames);
        m_IsReady = true;
    }
    m_Condition.notify_one();
}

bool GrpcStepCapture::WaitForFrames(float seconds)
{
    std::unique_lock lock(m_Mutex);
    // Written as a negation so that NaN, which fails each comparison, also takes this way out.
    if (!(seconds > 0.0f))
        return m_IsReady;
    constexpr double kLongestMs = double(std::numeric_limits<int32_t>::max());
    // 1.5 s gives 1500 ms and 0.0004 s gives 0, a plain check. Clamping before the cast matters,
    // as converting infinity to an integer is undefined.
    const double ms = std::min(std::trunc(double(seconds) * 1000.0), kLongestMs);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(ms));
    m_Condition.wait_until(lock, deadline, [this] { return m_IsReady; });
    return m_IsReady;
}

std::vector<CapturedFrame> GrpcStepCapture::TakeFrames()
{
    std::vector<CapturedFrame> frames;
    std::lock_guard lock(m_Mutex);
    frames.swap(m_Ready);
    m_IsReady = false;
    return frames;
}

void GrpcStepCapture::ReturnFrames(std::vector<CapturedFrame> frames)
{
    std::vector<std::vector<uint8_t>> buffers;
    buffers.reserve(frames.size());
    for (CapturedFrame& frame : frames)
        if (frame.Pixels.capacity() != 0)
            buffers.push_back(std::move(frame.Pixels));
    // Declared after buffers, so the lock is released before the swapped-out old memory is freed.
    std::lock_guard lock(m_Mutex);
    m_SpareBuffers.swap(buffers);
}

void GrpcStepCapture::Reset()
{
    // Sets m_IsReady with an empty list, so a waiting client gets true and then takes zero frames
    // instead of sitting out its time-out.
    Publish({});
    std::vector<std::vector<uint8_t>> spare;
    {
        std::lock_guard lock(m_Mutex);
        spare.swap(m_SpareBuffers);
    }
    m_Pool.Reset();
}

bool GrpcStepCapture::IsPending() const
{
    std::lock_guard lock(m_Mutex);
    return m_IsPending;
}

bool GrpcStepCapture::IsReady() const
{
    std::lock_guard lock(m_Mutex);
    return m_IsReady;
}

} // namespace Tovin
