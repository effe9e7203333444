/*
 * Gives each scene an observer and a step capture and hooks them into the scene's task rows.
 * Install registers the record maker and keeps the slot it gets back; the tasks and the public
 * getters then find a scene's record through that slot, so Install has to run before them. Three
 * tasks drive the parts: the observer's data update, its work after rendering, and the queued step
 * captures.
 */
#include "Tovin/Recording/SceneRecording.h"

#include <memory>

#include "Tovin/Recording/FFmpegLocator.h"
#include "Tovin/Recording/GrpcCapture.h"
#include "Tovin/Recording/GrpcStepCapture.h"
#include "Tovin/Recording/Observer.h"
#include "Tovin/Scene/ObserverConfig.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/SceneTaskRows.h"

namespace Tovin {

namespace {

// The members go in reverse: the step capture, then the observer.
struct RecordingRecord : SceneSystemRecord {
    explicit RecordingRecord(Scene& scene)
        : Observer(std::make_unique<Tovin::Observer>(&scene)),
          StepCapture(std::make_unique<GrpcStepCapture>(&scene))
    {
    }
    std::unique_ptr<Tovin::Observer> Observer;
    std::unique_ptr<GrpcStepCapture> StepCapture;
};

// One slot for the whole process; each scene keeps its own record under it.
size_t s_Slot = 0;

RecordingRecord& RecordOf(Scene& scene) { return scene.GetSystemRecord<RecordingRecord>(s_Slot); }

std::unique_ptr<SceneSystemRecord> MakeRecord(Scene& scene) { return std::make_unique<RecordingRecord>(scene); }

void UpdateDataRecorder(Scene& scene, const StepContext& context) { RecordOf(scene).Observer->OnUpdate(context); }

void UpdateDataCameraRecorder(Scene& scene, const StepContext& context)
{
    RecordOf(scene).Observer->OnPostRender(context);
}

void UpdateStepCapture(Scene& scene, const StepContext&)
{
    if (GrpcStepCapture* capture = RecordOf(scene).StepCapture.get())
        capture->ProcessQueued();
}

// Video recording needs the encoder: say so when a scene file asks for it.
void CheckVideoTool(const ObserverConfig& config)
{
    // This warns and returns; the configuration is const and stays as it was read.
    if (config.EnableRecordVideo)
        FFmpegLocator::WarnIfMissing();
}

} // namespace

void SceneRecording::Install()
{
    s_Slot = SceneHooks::AddRecordMaker(MakeRecord);
    SceneHooks::AddObserverConfigRead(CheckVideoTool);
    using Rows = SceneTaskRows;
    Rows::Add({"UpdateDataRecorder", SettingsBlock<&SceneSettings::UpdateDataRecorderSettings>, Rows::BlockPhase, 0,
               RunSceneFunction<UpdateDataRecorder>});
    Rows::Add({"UpdateDataCameraRecorder", SettingsBlock<&SceneSettings::UpdateDataCameraRecorderSettings>,
               Rows::BlockPhase, 0, RunSceneFunction<UpdateDataCameraRecorder>});
    Rows::Add({"UpdateStepCapture", SettingsBlock<&SceneSettings::StepCaptureSettings>, Rows::BlockPhase, 0,
               RunSceneFunction<UpdateStepCapture>});
}

// Dereferenced without a check, as the record makes its observer in the constructor.
Observer& SceneRecording::GetObserver(Scene& scene) { return *RecordOf(scene).Observer; }

GrpcStepCapture* SceneRecording::GetStepCapture(Scene& scene) { return RecordOf(scene).StepCapture.get(); }

void SceneRecording::OnRuntimeStop(Scene& scene)
{
    RecordingRecord& record = RecordOf(scene);
    // Stopping ends the session and resets the capture but destroys neither, so a reference from
    // GetObserver stays valid afterwards.
    record.Observer->StopSession();
    if (record.StepCapture)
        record.StepCapture->Reset();
    GrpcCapture::OnRuntimeStop(scene);
}

} // namespace Tovin
