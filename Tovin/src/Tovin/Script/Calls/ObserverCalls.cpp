/*
 * Passes task, episode and recording calls from scripts to the observer that SceneRecording gives
 * for the active scene, looking it up again on each call and holding nothing in between.
 */
#include "InternalCalls.g.h"
#include "Tovin/Recording/Observer.h"
#include "Tovin/Recording/SceneRecording.h"
#include "Tovin/Script/ScriptCall.h"

// The observer of the scene the scripts run in; without an active scene a call does nothing.
namespace Tovin::InternalCalls {

void Observer_SetCurrentTaskIndex(int32_t index)
{
    ScriptCall call("Observer_SetCurrentTaskIndex");
    if (Scene* scene = call.SceneIfAny())
        SceneRecording::GetObserver(*scene).SetCurrentTaskIndex(index);
}

void Observer_RegisterTask(int32_t index, Brenn::String description)
{
    ScriptCall call("Observer_RegisterTask");
    if (!call.NotNull(description, "description"))
        return;
    // The text is copied before Free releases the managed string, and both happen ahead of the
    // scene check, so the string is freed even when no scene is active.
    std::string text(description);
    description.Free();
    if (Scene* scene = call.SceneIfAny())
        SceneRecording::GetObserver(*scene).ScriptRegisterTask(index, text);
}

void Observer_EndCurrentEpisode(int32_t success)
{
    ScriptCall call("Observer_EndCurrentEpisode");
    // Any nonzero flag counts as success, so 1, 2 and -1 all do.
    if (Scene* scene = call.SceneIfAny())
        SceneRecording::GetObserver(*scene).EndCurrentEpisode(success != 0);
}

void Observer_StartRecording()
{
    ScriptCall call("Observer_StartRecording");
    if (Scene* scene = call.SceneIfAny())
        SceneRecording::GetObserver(*scene).StartRecording();
}

void Observer_StopRecording()
{
    ScriptCall call("Observer_StopRecording");
    if (Scene* scene = call.SceneIfAny())
        SceneRecording::GetObserver(*scene).StopRecording();
}

} // namespace Tovin::InternalCalls
