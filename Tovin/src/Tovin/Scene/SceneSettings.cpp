/*
 * Builds the settings a new scene starts from and passes a record's pacing fields to the time
 * manager. CreateForNewScene takes the default record and overwrites the enable flag, runner,
 * phase and priority of its task blocks through one helper, so other fields in those blocks keep
 * their defaults. ApplyPacing leaves the record unchanged.
 */
#include "Tovin/Scene/SceneSettings.h"

#include "Tovin/Core/TimeManager.h"

namespace Tovin {

namespace {
    void SetNewSceneTask(TimeTaskSettings& block, bool enabled, int32_t phase, int32_t priority)
    {
        block.Enabled = enabled;
        block.Task.Runner.ID = 0;
        block.Task.Phase = phase;
        block.Task.Priority = priority;
    }
}

SceneSettings SceneSettings::CreateForNewScene()
{
    SceneSettings settings;
    settings.TimeMode = SceneTimeMode::LowPerformanceDeterministic;
    settings.StrictUIHz = 60;

    SetNewSceneTask(settings.OnPreUpdateSettings, false, 0, 0);
    SetNewSceneTask(settings.OnUpdateSettings, true, 1, 0);
    SetNewSceneTask(settings.OnPhysicsUpdateSettings, true, 2, 0);
    SetNewSceneTask(settings.OnLateUpdateSettings, true, 3, 0);
    SetNewSceneTask(settings.OnPostUpdateSettings, false, 4, 0);
    SetNewSceneTask(settings.UpdateRobotControllersSettings, true, 1, 0);
    // Shares phase 3 with the late update; priority 100 against 0 tells the two apart.
    SetNewSceneTask(settings.UpdateAnimationSettings, true, 3, 100);
    SetNewSceneTask(settings.UpdateAudioSceneSubsystemSettings, false, 4, 0);
    SetNewSceneTask(settings.UpdateExternalActionGateSettings, false, 0, -1000000);
    SetNewSceneTask(settings.Box2DSettings, false, 2, 0);
    SetNewSceneTask(settings.JoltSettings, true, 2, 0);
    SetNewSceneTask(settings.MujocoSettings, true, 2, 0);
    // Replaces the member default of 1; the helper can't set it because it sees just the
    // TimeTaskSettings part.
    settings.MujocoSettings.Substeps = 10;

    SetNewSceneTask(settings.UpdateDataRecorderSettings, true, 0, 0);
    SetNewSceneTask(settings.UpdateDataCameraRecorderSettings, true, 0, 0);
    SetNewSceneTask(settings.StepCaptureSettings, true, 4, 0);
    return settings;
}

void SceneSettings::ApplyPacing(TimeManager& timeManager) const
{
    timeManager.SetSimulationMode(TimeMode);
    timeManager.SetStrictResponsiveness(StrictUIResponsiveness);
    // At the default 60 Hz the budget is about 0.0167 seconds.
    timeManager.SetStrictBudget(1.0 / double(StrictUIHz));
}

} // namespace Tovin
