/*
 * Follows one recording through the script-facing observer calls, from registering a task to
 * stopping, and reads the effect from the scene's settings and its Observer. The calls take no
 * scene argument but use the script engine's context, so that has to be set first and cleared
 * before the local scene goes away.
 */
#include <gtest/gtest.h>

#include "InternalCalls.g.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Recording/Observer.h"
#include "Tovin/Recording/SceneRecording.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

// The observer calls act on the scene the scripts run in, and on nothing without one.
TEST(ObserverCallsTest, CallsReachTheActiveScenesObserver)
{
    {
        LogCapture log;
        InternalCalls::Observer_StartRecording();
        InternalCalls::Observer_RegisterTask(1, Brenn::String::New("lost"));
        EXPECT_EQ(log.Text(), "") << "no scene, no report";
    }
    TempDirectory output;
    Ref<Scene> scene = Ref<Scene>::Create("Scripted");
    // Recording is switched on for this scene with its output in a temporary directory and without
    // video.
    scene->GetSettings().UpdateDataRecorderSettings.Enabled = true;
    scene->GetSettings().ObserverConfig.OutputDirectory = output.Path();
    scene->GetSettings().ObserverConfig.EnableRecordVideo = false;
    ScriptEngine::GetMutable().SetSceneContext(scene);
    const Observer& observer = SceneRecording::GetObserver(*scene);

    InternalCalls::Observer_RegisterTask(2, Brenn::String::New("stack the cubes"));
    // -1 is accepted as the task index and is still there once recording runs, although a task is
    // registered.
    InternalCalls::Observer_SetCurrentTaskIndex(-1);
    InternalCalls::Observer_StartRecording();
    EXPECT_EQ(observer.GetState().State, RecordingState::Recording);
    EXPECT_EQ(observer.GetState().TaskIndex, -1);
    // A size of 1 also shows that the task registered earlier without a scene was dropped and not
    // kept for later.
    ASSERT_EQ(scene->GetSettings().ObserverConfig.RegisteredTasks.size(), 1u);
    EXPECT_EQ(scene->GetSettings().ObserverConfig.RegisteredTasks[0].Description, "stack the cubes");
    InternalCalls::Observer_EndCurrentEpisode(1);
    EXPECT_EQ(observer.GetState().EpisodeIndex, 1u);
    InternalCalls::Observer_StopRecording();
    EXPECT_EQ(observer.GetState().State, RecordingState::Idle);
    ScriptEngine::GetMutable().SetSceneContext(nullptr);
}
