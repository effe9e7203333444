#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "Tovin/Core/TimeTypes.h"
#include "Tovin/Scene/ObserverConfig.h"

namespace Tovin {

class TimeManager;

// The MuJoCo task's block, with the simulation's own settings.
struct MujocoTaskSettings : TimeTaskSettings {
    int32_t Substeps = 1;   // simulation substeps per step in mode 2
    int32_t Mode = 2;       // 0 split stages, 1 single step, 2 substeps; anything else binds no task
    uint8_t DefaultBackend = 1;
    bool ShowBakeDebugHUD = false;
    bool ShowPrefetchStatus = false;
    bool ConcurrentBaking = false;
    bool VHACDInternalThreading = true;
    uint32_t VHACDMaxVerticesPerHull = 128;
    float VolumeErrorPct = 1.0f;
    uint32_t MaxRecursionDepth = 10;
    uint32_t MaxVoxelResolution = 400000;
    float MaxThreshold = 0.05f;
    bool IKOverlay = true; // instances start with the IK overlay (while the process-wide switch is on)
};

// Pose of the editor's camera saved with the scene.
struct EditorCameraSettings {
    glm::vec3 Position { -5.0f, 5.0f, 5.0f };
    glm::vec3 FocalPoint { 0.0f, 0.0f, 0.0f };
    float Distance = 8.660254f; // from Position to FocalPoint
    float Pitch = 0.7853982f;   // radians
    float Yaw = 2.3561945f;     // radians
};

// A scene's timing and task settings, stored in the scene file under "SceneSettings"; members are named
// after their file keys ("SceneTimeMode" is TimeMode). Default construction gives the plain defaults;
// a new scene starts from CreateForNewScene.
struct SceneSettings {
    SceneTimeMode TimeMode = SceneTimeMode::LowPerformanceDeterministic;
    bool DisableViewportInHighPerformanceMode = false; // stored only
    bool StrictUIResponsiveness = true;
    int64_t StrictUIHz = 60; // the strict frame budget is 1 / StrictUIHz seconds
    bool AutoDisableResponsiveness = true; // stored only
    bool FreeStepEnabled = false;          // the binding installs the free-step frame hooks
    std::vector<TimeRunnerSettings> TimeRunners;

    TimeTaskSettings OnPreUpdateSettings;
    TimeTaskSettings OnUpdateSettings;
    TimeTaskSettings OnPhysicsUpdateSettings;
    TimeTaskSettings OnLateUpdateSettings;
    TimeTaskSettings OnPostUpdateSettings;
    TimeTaskSettings UpdateRobotControllersSettings;
    TimeTaskSettings UpdateAnimationSettings;
    TimeTaskSettings UpdateAudioSceneSubsystemSettings;
    TimeTaskSettings UpdateExternalActionGateSettings;
    TimeTaskSettings Box2DSettings;  // phase fixed by the binding
    TimeTaskSettings JoltSettings;   // phases fixed by the binding
    MujocoTaskSettings MujocoSettings; // phases fixed by the binding

    TimeTaskSettings UpdateDataRecorderSettings;
    TimeTaskSettings UpdateDataCameraRecorderSettings;

    Tovin::ObserverConfig ObserverConfig;
    TimeTaskSettings StepCaptureSettings; // not stored in the scene file

    EditorCameraSettings EditorCamera;

    // The plain record with the new-scene column applied: tasks on runner 0, the usual tasks enabled.
    static SceneSettings CreateForNewScene();

    // Applies the pacing fields as reading a scene does: the simulation mode, strict responsiveness and
    // the strict budget 1 / StrictUIHz seconds (+inf for 0; a negative rate leaves the 1 ms floor).
    void ApplyPacing(TimeManager& timeManager) const;
};

} // namespace Tovin
