/*
 * Binds a scene's runtime tasks and compares each phase's table of names and priorities with an
 * expected list. No task is run. The scene's settings decide what is bound and in which phase, so
 * a test changes them before Bind and reads the tables with PhaseTasks afterwards.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scene/SceneTestSupport.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"

using namespace Tovin;

namespace {

// "Name@priority" of each task of a phase when every runner fires.
std::vector<std::string> PhaseTasks(Scene& scene, int32_t phase)
{
    TimeManager& time = scene.GetTimeManager();
    // Sets one bit per runner, so that no task is left out because its runner did not fire. With 3
    // runners this is 8 - 1 = 7.
    const size_t allRunners = (size_t(1) << time.GetRunnerCount()) - 1;
    std::vector<std::string> names;
    for (const TimeManager::PhaseEntry& entry : time.GetPhaseTable(phase, allRunners)) {
        // The name may be null for a callback, in which case "?" stands in its place and the
        // comparison fails with a readable list.
        const char* name = Scene::GetBoundTaskName(entry.Callback);
        names.push_back(std::string(name ? name : "?") + "@" + std::to_string(entry.Priority));
    }
    return names;
}

void Bind(Scene& scene) { SceneTestAccess::BindOnRuntimeStartCallbacks(scene); }

} // namespace

TEST(SceneBindingTest, NewSceneBindsEachPhaseInTableOrder)
{
    Ref<Scene> scene = Ref<Scene>::Create("Bound");
    Bind(*scene);
    // The outer index is the phase. All priorities here are 0, so the order within a phase cannot
    // come from them.
    const std::vector<std::vector<std::string>> expected = {
        {"UpdatePhysicsAddBodies@0", "UpdateDataRecorder@0", "UpdateDataCameraRecorder@0"},
        {"UpdateScriptsOnUpdate@0", "UpdateRobotControllers@0", "UpdatePhysicsPreSimulate@0"},
        {"UpdateScriptsOnPhysicsUpdate@0", "UpdatePhysicsSimulate@0", "UpdateMujocoSubsteps@0"},
        {"UpdateScriptsOnLateUpdate@0", "UpdateAnimation@0", "UpdatePhysicsStepEnd@0"},
        {"UpdatePhysicsPostSimulate@0", "UpdateStepCapture@0"},
    };
    for (int32_t phase = 0; phase < 5; phase++)
        EXPECT_EQ(PhaseTasks(*scene, phase), expected[phase]) << "phase " << phase;
    EXPECT_EQ(scene->GetTimeManager().GetRunner(0).Name, "Robot");
}

TEST(SceneBindingTest, PlainDefaultsPutEveryBlockInPhaseTwoWithBox2DLast)
{
    Ref<Scene> scene = Ref<Scene>::Create("Plain");
    SceneSettings& settings = scene->GetSettings();
    // Replaces the settings the scene was created with by plain defaults. The variable is a
    // reference, so the scene itself is changed.
    settings = SceneSettings();
    // The list needs a single pointer type to be deduced. MujocoSettings has a type of its own,
    // hence the cast to the shared base.
    for (TimeTaskSettings* block :
         {&settings.OnPreUpdateSettings, &settings.OnUpdateSettings, &settings.OnPhysicsUpdateSettings,
          &settings.OnLateUpdateSettings, &settings.OnPostUpdateSettings, &settings.UpdateRobotControllersSettings,
          &settings.UpdateAnimationSettings, &settings.UpdateAudioSceneSubsystemSettings,
          &settings.UpdateExternalActionGateSettings, &settings.Box2DSettings, &settings.JoltSettings,
          static_cast<TimeTaskSettings*>(&settings.MujocoSettings), &settings.UpdateDataRecorderSettings,
          &settings.UpdateDataCameraRecorderSettings, &settings.StepCaptureSettings})
        block->Enabled = true;
    Bind(*scene);
    // Higher priorities come later, so the two Box2D tasks at 100 and 200 follow all those at 0.
    const std::vector<std::string> expected = {
        "UpdateScriptsOnPreUpdate@0", "UpdateScriptsOnUpdate@0", "UpdateScriptsOnPhysicsUpdate@0",
        "UpdateScriptsOnPostUpdate@0", "UpdateScriptsOnLateUpdate@0", "UpdateRobotControllers@0",
        "UpdateAnimation@0", "SceneAudio::Update@0", "ExternalActionGate::WaitForAction@0",
        "UpdatePhysicsSimulate@0", "UpdateMujocoSubsteps@0", "UpdateDataRecorder@0", "UpdateDataCameraRecorder@0",
        "UpdateStepCapture@0", "UpdateBox2DWorld@100", "SyncBox2DTransforms@200",
    };
    EXPECT_EQ(PhaseTasks(*scene, 2), expected);
}

TEST(SceneBindingTest, MujocoModesPickTheirTasks)
{
    struct Case {
        int32_t Mode;
        std::vector<std::vector<std::string>> Phases; // 0, 1, 2, 4
    };
    // Mode 0 splits the work over four phases and mode 1 does a single step in phase 2. Mode 3
    // binds nothing even though Mujoco is enabled.
    const Case cases[] = {
        {0, {{"UpdateMujocoSyncFromEntities@-100", "UpdateMujocoPreStep@0"}, {"UpdateMujocoApplyControl@100"},
             {"UpdateMujocoSimulate@0"}, {"UpdateMujocoSyncToEntities@10"}}},
        {1, {{}, {}, {"UpdateMujocoSingleStep@0"}, {}}},
        {3, {{}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        Ref<Scene> scene = Ref<Scene>::Create("Mujoco");
        SceneSettings& settings = scene->GetSettings();
        settings = SceneSettings();
        settings.MujocoSettings.Enabled = true;
        settings.MujocoSettings.Mode = c.Mode;
        Bind(*scene);
        // Maps positions in Phases to phase numbers. Phase 3 is not checked, so the fourth list
        // belongs to phase 4.
        const int32_t phases[] = {0, 1, 2, 4};
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(PhaseTasks(*scene, phases[i]), c.Phases[i]) << "mode " << c.Mode << " phase " << phases[i];
    }
}
