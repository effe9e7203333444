#include <algorithm>
#include <chrono>

#include "Tovin/Audio/SceneAudio.h"
#include "Tovin/Core/ExternalActionGate.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/SceneScripts.h"
#include "Tovin/Scene/SceneSettings.h"

namespace Tovin {

namespace {

template <void (Scene::*Method)(const StepContext&)>
void RunSceneTask(void* scene, const StepContext* context)
{
    (static_cast<Scene*>(scene)->*Method)(*context);
}

void RunAudio(void* scene, const StepContext* context)
{
    SceneAudio::Update(Timestep(float(double(context->StepNanoseconds) * 1e-9)), static_cast<Scene*>(scene));
}

void RunExternalActionGate(void*, const StepContext*) { ExternalActionGate::WaitForAction(); }

constexpr int32_t BlockPhase = -1;

struct BindingRow {
    const char* Name;
    TimeTaskSettings SceneSettings::*Block;
    int32_t Phase; // BlockPhase: the block's own
    int32_t Priority;
    TimeTaskCallback Callback;
};

// The binding order; within a phase, equal priorities run in this order.
const BindingRow BindingRows[] = {
    {"UpdateScriptsOnPreUpdate", &SceneSettings::OnPreUpdateSettings, BlockPhase, 0,
      RunSceneTask<&Scene::UpdateScriptsOnPreUpdate>},
    {"UpdateScriptsOnUpdate", &SceneSettings::OnUpdateSettings, BlockPhase, 0,
      RunSceneTask<&Scene::UpdateScriptsOnUpdate>},
    {"UpdateScriptsOnPhysicsUpdate", &SceneSettings::OnPhysicsUpdateSettings, BlockPhase, 0,
      RunSceneTask<&Scene::UpdateScriptsOnPhysicsUpdate>},
    {"UpdateScriptsOnPostUpdate", &SceneSettings::OnPostUpdateSettings, BlockPhase, 0,
      RunSceneTask<&Scene::UpdateScriptsOnPostUpdate>},
    {"UpdateScriptsOnLateUpdate", &SceneSettings::OnLateUpdateSettings, BlockPhase, 0,
      RunSceneTask<&Scene::UpdateScriptsOnLateUpdate>},
    {"UpdateRobotControllers", &SceneSettings::UpdateRobotControllersSettings, BlockPhase, 0,
      RunSceneTask<&Scene::UpdateRobotControllersTask>},
    {"UpdateAnimation", &SceneSettings::UpdateAnimationSettings, BlockPhase, 0,
      RunSceneTask<&Scene::UpdateAnimationTask>},
    {"SceneAudio::Update", &SceneSettings::UpdateAudioSceneSubsystemSettings, BlockPhase, 0, RunAudio},
    {"ExternalActionGate::WaitForAction", &SceneSettings::UpdateExternalActionGateSettings, BlockPhase, 0, RunExternalActionGate},
    {"UpdateBox2DWorld", &SceneSettings::Box2DSettings, 2, 100, RunSceneTask<&Scene::UpdateBox2DWorld>},
    {"SyncBox2DTransforms", &SceneSettings::Box2DSettings, 2, 200, RunSceneTask<&Scene::SyncBox2DTransforms>},
    {"UpdatePhysicsAddBodies", &SceneSettings::JoltSettings, 0, 0, RunSceneTask<&Scene::UpdatePhysicsAddBodies>},
    {"UpdatePhysicsPreSimulate", &SceneSettings::JoltSettings, 1, 0, RunSceneTask<&Scene::UpdatePhysicsPreSimulate>},
    {"UpdatePhysicsSimulate", &SceneSettings::JoltSettings, 2, 0, RunSceneTask<&Scene::UpdatePhysicsSimulate>},
    {"UpdatePhysicsStepEnd", &SceneSettings::JoltSettings, 3, 0, RunSceneTask<&Scene::UpdatePhysicsStepEnd>},
    {"UpdatePhysicsPostSimulate", &SceneSettings::JoltSettings, 4, 0, RunSceneTask<&Scene::UpdatePhysicsPostSimulate>},
};

struct MujocoRow {
    const char* Name;
    int32_t Mode;
    int32_t Phase;
    int32_t Priority;
    TimeTaskCallback Callback;
};

const MujocoRow MujocoRows[] = {
    {"UpdateMujocoSyncFromEntities", 0, 0, -100, RunSceneTask<&Scene::UpdateMujocoSyncFromEntities>},
    {"UpdateMujocoPreStep", 0, 0, 0, RunSceneTask<&Scene::UpdateMujocoPreStep>},
    {"UpdateMujocoApplyControl", 0, 1, 100, RunSceneTask<&Scene::UpdateMujocoApplyControl>},
    {"UpdateMujocoSimulate", 0, 2, 0, RunSceneTask<&Scene::UpdateMujocoSimulate>},
    {"UpdateMujocoSyncToEntities", 0, 4, 10, RunSceneTask<&Scene::UpdateMujocoSyncToEntities>},
    {"UpdateMujocoSingleStep", 1, 2, 0, RunSceneTask<&Scene::UpdateMujocoSingleStep>},
    {"UpdateMujocoSubsteps", 2, 2, 0, RunSceneTask<&Scene::UpdateMujocoSubsteps>},
};

// Recorders and step capture, after MuJoCo.
const BindingRow RecorderRows[] = {
    {"UpdateDataRecorder", &SceneSettings::UpdateDataRecorderSettings, BlockPhase, 0,
      RunSceneTask<&Scene::UpdateDataRecorder>},
    {"UpdateDataCameraRecorder", &SceneSettings::UpdateDataCameraRecorderSettings, BlockPhase, 0,
      RunSceneTask<&Scene::UpdateDataCameraRecorder>},
    {"UpdateStepCapture", &SceneSettings::StepCaptureSettings, BlockPhase, 0, RunSceneTask<&Scene::UpdateStepCapture>},
};

TimeTask MakeTask(const TimeTaskSettings& block, int32_t phase, int32_t priority, TimeTaskCallback callback,
                  Scene* scene)
{
    TimeTask task;
    task.Runner = block.Task.Runner;
    task.Runner.Locked = false;
    task.Phase = phase == BlockPhase ? block.Task.Phase : phase;
    task.Priority = priority;
    task.UserData = scene;
    task.Callback = callback;
    return task;
}

float MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    return float(nanoseconds / 1000) * 0.001f;
}

} // namespace

// A restarted scene binds again: the earlier tasks and hooks go first, so each runs once.
void Scene::BindOnRuntimeStartCallbacks()
{
    m_TimeManager.BeginTaskBatch();
    m_TimeManager.ClearTasks();
    if (!m_Settings->TimeRunners.empty())
        m_TimeManager.SetRunners(m_Settings->TimeRunners);
    SceneScripts::AddFreeStepHooks(*this);

    auto bind = [this](const BindingRow& row) {
        const TimeTaskSettings& block = (*m_Settings).*row.Block;
        if (block.Enabled)
            m_TimeManager.AddTask(MakeTask(block, row.Phase, row.Priority, row.Callback, this));
    };
    for (const BindingRow& row : BindingRows)
        bind(row);
    const MujocoTaskSettings& mujoco = m_Settings->MujocoSettings;
    if (mujoco.Enabled) {
        for (const MujocoRow& row : MujocoRows) {
            if (row.Mode == mujoco.Mode)
                m_TimeManager.AddTask(MakeTask(mujoco, row.Phase, row.Priority, row.Callback, this));
        }
    }
    for (const BindingRow& row : RecorderRows)
        bind(row);
    m_TimeManager.EndTaskBatch();
}

const char* Scene::GetBoundTaskName(TimeTaskCallback callback)
{
    for (const BindingRow& row : BindingRows) {
        if (row.Callback == callback)
            return row.Name;
    }
    for (const MujocoRow& row : MujocoRows) {
        if (row.Callback == callback)
            return row.Name;
    }
    for (const BindingRow& row : RecorderRows) {
        if (row.Callback == callback)
            return row.Name;
    }
    return nullptr;
}

// Script phases -----------------------------------------------------------------------------------

void Scene::UpdateScriptsOnPreUpdate(const StepContext& context)
{
    InvokeScriptPhase(context, "OnPreUpdate", "Scene::OnPreUpdate");
}

void Scene::UpdateScriptsOnUpdate(const StepContext& context)
{
    InvokeScriptPhase(context, "OnUpdate", "Scene::OnUpdate", &m_ScriptUpdateTimeMs);
}

void Scene::UpdateScriptsOnPostUpdate(const StepContext& context)
{
    InvokeScriptPhase(context, "OnPostUpdate", "Scene::OnPostUpdate");
}

void Scene::UpdateScriptsOnLateUpdate(const StepContext& context)
{
    InvokeScriptPhase(context, "OnLateUpdate", "Scene::OnLateUpdate", &m_ScriptLateUpdateTimeMs);
    RunPostUpdateQueue();
}

// Not through InvokeScriptPhase: no flags, no timer tick, no log, and always 0.0 as the argument.
void Scene::UpdateScriptsOnPhysicsUpdate(const StepContext&) { SceneScripts::InvokePhysicsUpdate(*this); }

void Scene::UpdateRobotControllersTask(const StepContext& context) { UpdateRobotControllers(context, true, nullptr); }

void Scene::UpdateAnimationTask(const StepContext& context) { UpdateAnimation(context, true, nullptr); }

// Jolt --------------------------------------------------------------------------------------------

void Scene::UpdatePhysicsAddBodies(const StepContext& context)
{
    if (Ref<PhysicsScene> physics = GetPhysicsScene())
        physics->AddBodiesInBulk(context);
}

void Scene::UpdatePhysicsPreSimulate(const StepContext& context)
{
    if (Ref<PhysicsScene> physics = GetPhysicsScene())
        physics->PreSimulate(context);
}

void Scene::UpdatePhysicsSimulate(const StepContext& context)
{
    Ref<PhysicsScene> physics = GetPhysicsScene();
    if (!physics)
        return;
    const auto start = std::chrono::steady_clock::now();
    physics->Simulate(context);
    m_PhysicsStepTimeMs = MillisecondsSince(start);
}

void Scene::UpdatePhysicsStepEnd(const StepContext& context)
{
    if (Ref<PhysicsScene> physics = GetPhysicsScene())
        physics->StepEnd(context);
}

void Scene::UpdatePhysicsPostSimulate(const StepContext& context)
{
    if (Ref<PhysicsScene> physics = GetPhysicsScene())
        physics->PostSimulate(context);
}

// Recorders ---------------------------------------------------------------------------------------

void Scene::UpdateDataRecorder(const StepContext& context) { m_Observer->OnUpdate(context); }

void Scene::UpdateDataCameraRecorder(const StepContext& context) { m_Observer->OnPostRender(context); }

void Scene::UpdateStepCapture(const StepContext&)
{
    if (m_StepCapture)
        m_StepCapture->ProcessQueued();
}

} // namespace Tovin
