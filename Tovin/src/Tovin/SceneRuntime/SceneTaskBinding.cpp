#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/SceneTaskRows.h"
#include "Tovin/Script/SceneScripts.h"

namespace Tovin {

namespace {

TimeTask MakeTask(const TimeTaskSettings& block, int32_t phase, int32_t priority, TimeTaskCallback callback,
                  Scene* scene)
{
    TimeTask task;
    task.Runner = block.Task.Runner;
    task.Runner.Locked = false;
    task.Phase = phase == SceneTaskRows::BlockPhase ? block.Task.Phase : phase;
    task.Priority = priority;
    task.UserData = scene;
    task.Callback = callback;
    return task;
}

} // namespace

// A restarted scene binds again: the earlier tasks and hooks go first, so each runs once. The rows are
// bound in the order the systems added them.
void Scene::BindOnRuntimeStartCallbacks()
{
    m_TimeManager.BeginTaskBatch();
    m_TimeManager.ClearTasks();
    if (!m_Settings->TimeRunners.empty())
        m_TimeManager.SetRunners(m_Settings->TimeRunners);
    SceneScripts::AddFreeStepHooks(*this);

    for (const SceneTaskRows::Row& row : SceneTaskRows::GetRows()) {
        const TimeTaskSettings& block = row.Block(*m_Settings);
        if (block.Enabled && (!row.Wanted || row.Wanted(*m_Settings)))
            m_TimeManager.AddTask(MakeTask(block, row.Phase, row.Priority, row.Callback, this));
    }
    m_TimeManager.EndTaskBatch();
}

const char* Scene::GetBoundTaskName(TimeTaskCallback callback) { return SceneTaskRows::GetName(callback); }

} // namespace Tovin
