#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "InternalCalls.g.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Recording/GrpcCapture.h"
#include "Tovin/Recording/GrpcCapturePool.h"
#include "Tovin/Recording/GrpcStepCapture.h"
#include "Tovin/Recording/SceneRecording.h"
#include "Tovin/Script/ScriptCall.h"

// Rendered camera frames for scripts that serve a remote client: on-demand captures on the main thread
// through the shared pool, and cameras queued for the active scene's step capture, whose frames a
// network thread waits for and reads here.
namespace Tovin::InternalCalls {

namespace {

// The calls' own state: cameras queued for the next Submit, and the frames of the last completed wait.
struct StepCaptureGlue {
    std::mutex Mutex;
    std::vector<StepCaptureRequest> Pending;
    std::vector<CapturedFrame> Frames;
};

StepCaptureGlue& Glue()
{
    static StepCaptureGlue s_Glue;
    return s_Glue;
}

// The on-demand captures render, which only the main thread may do while the frame runs.
bool OnMainThread(const ScriptCall& call)
{
    if (IsMainThread())
        return true;
    TV_CORE_ERROR_TAG("Grpc", "GrpcCapture: {} must be called on the main thread; queue cameras with GrpcStepCapture",
                      call.Name());
    return false;
}

Brenn::InteropArray<uint8_t> CaptureWithSharedPool(Scene& scene, Entity camera, int32_t width, int32_t height)
{
    if (width == 0 || height == 0) {
        width = int32_t(scene.GetViewportWidth());
        height = int32_t(scene.GetViewportHeight());
    }
    const CaptureResult result = GrpcCapture::GetPool().Capture(Ref<Scene>(&scene), camera, width, height);
    if (!result.Ok)
        return {};
    auto pixels = Brenn::InteropArray<uint8_t>::New(int32_t(uint64_t(result.Height) * result.Stride));
    if (pixels.m_Length > 0)
        std::memcpy(pixels.m_Elements, result.Data, size_t(pixels.m_Length));
    return pixels;
}

// The frame at index under the glue's lock, or null out of range.
template <typename F>
auto WithFrame(int32_t index, F read) -> decltype(read(std::declval<const CapturedFrame*>()))
{
    StepCaptureGlue& glue = Glue();
    std::lock_guard lock(glue.Mutex);
    const bool inRange = index >= 0 && size_t(index) < glue.Frames.size();
    return read(inRange ? &glue.Frames[size_t(index)] : nullptr);
}

} // namespace

Brenn::InteropArray<uint8_t> GrpcCapture_CaptureCameraRGBA(uint64_t cameraID, int32_t width, int32_t height)
{
    ScriptCall call("GrpcCapture_CaptureCameraRGBA");
    if (!OnMainThread(call))
        return {};
    Entity camera = call.Entity(cameraID);
    if (!camera.IsValid())
        return {};
    return CaptureWithSharedPool(*camera.GetScene(), camera, width, height);
}

Brenn::InteropArray<uint8_t> GrpcCapture_CaptureViewportRGBA(int32_t width, int32_t height)
{
    ScriptCall call("GrpcCapture_CaptureViewportRGBA");
    if (!OnMainThread(call))
        return {};
    Scene* scene = call.Scene();
    if (!scene)
        return {};
    Entity camera = scene->GetMainCameraEntity();
    if (!camera.IsValid())
        return {};
    return CaptureWithSharedPool(*scene, camera, width, height);
}

void GrpcCapture_Reset()
{
    ScriptCall call("GrpcCapture_Reset");
    if (OnMainThread(call))
        GrpcCapture::GetPool().Reset();
}

// Nothing is checked here: the step capture skips cameras that are not in the scene when it runs.
void GrpcStepCapture_QueueCamera(uint64_t cameraID, Brenn::String name, int32_t width, int32_t height)
{
    ScriptCall call("GrpcStepCapture_QueueCamera");
    StepCaptureRequest request {cameraID, name.IsNull() ? std::string() : std::string(name), width, height};
    StepCaptureGlue& glue = Glue();
    std::lock_guard lock(glue.Mutex);
    glue.Pending.push_back(std::move(request));
}

void GrpcStepCapture_Submit()
{
    ScriptCall call("GrpcStepCapture_Submit");
    StepCaptureGlue& glue = Glue();
    std::vector<StepCaptureRequest> requests;
    {
        std::lock_guard lock(glue.Mutex);
        requests.swap(glue.Pending);
    }
    if (requests.empty())
        return;
    if (Scene* scene = call.SceneIfAny())
        if (GrpcStepCapture* capture = SceneRecording::GetStepCapture(*scene))
            capture->Submit(std::move(requests));
}

int32_t GrpcStepCapture_WaitAndGetCount(float seconds)
{
    ScriptCall call("GrpcStepCapture_WaitAndGetCount");
    StepCaptureGlue& glue = Glue();
    std::vector<CapturedFrame> previous;
    // The scene stays alive over the wait, which its runtime stop ends.
    Ref<Scene> scene;
    GrpcStepCapture* capture = nullptr;
    {
        std::lock_guard lock(glue.Mutex);
        previous.swap(glue.Frames);
        scene = Ref<Scene>(call.SceneIfAny());
        capture = scene ? SceneRecording::GetStepCapture(*scene) : nullptr;
    }
    // The frames the script read last time lend their memory to the next captures.
    if (capture)
        capture->ReturnFrames(std::move(previous));
    previous.clear();
    if (!capture || !capture->WaitForFrames(seconds))
        return 0;
    std::lock_guard lock(glue.Mutex);
    glue.Frames = capture->TakeFrames();
    return int32_t(glue.Frames.size());
}

uint64_t GrpcStepCapture_GetFrameDataPtr(int32_t index)
{
    ScriptCall call("GrpcStepCapture_GetFrameDataPtr");
    return WithFrame(index, [](const CapturedFrame* frame) {
        return frame && !frame->Pixels.empty() ? uint64_t(reinterpret_cast<uintptr_t>(frame->Pixels.data())) : 0;
    });
}

int32_t GrpcStepCapture_GetFrameDataSize(int32_t index)
{
    ScriptCall call("GrpcStepCapture_GetFrameDataSize");
    return WithFrame(index, [](const CapturedFrame* frame) { return frame ? int32_t(frame->Pixels.size()) : 0; });
}

int32_t GrpcStepCapture_GetFrameWidth(int32_t index)
{
    ScriptCall call("GrpcStepCapture_GetFrameWidth");
    return WithFrame(index, [](const CapturedFrame* frame) { return frame ? int32_t(frame->Width) : 0; });
}

int32_t GrpcStepCapture_GetFrameHeight(int32_t index)
{
    ScriptCall call("GrpcStepCapture_GetFrameHeight");
    return WithFrame(index, [](const CapturedFrame* frame) { return frame ? int32_t(frame->Height) : 0; });
}

Brenn::String GrpcStepCapture_GetFrameName(int32_t index)
{
    ScriptCall call("GrpcStepCapture_GetFrameName");
    return WithFrame(index, [](const CapturedFrame* frame) {
        return frame ? Brenn::String::New(frame->Name) : Brenn::String::New("");
    });
}

void GrpcStepCapture_ClearFrames()
{
    ScriptCall call("GrpcStepCapture_ClearFrames");
    std::vector<CapturedFrame> frames;
    StepCaptureGlue& glue = Glue();
    std::lock_guard lock(glue.Mutex);
    frames.swap(glue.Frames);
}

} // namespace Tovin::InternalCalls
