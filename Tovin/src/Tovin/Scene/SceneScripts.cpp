/*
 * Runs one script phase of a playing scene: it ticks the managed timer, then walks the script pool
 * from its end and calls a named method on the managed instances. The hook functors are thin
 * adapters that pass their step context and a method name to InvokeScriptPhase, and
 * AddFreeStepHooks registers them when the settings ask for it. Outside simulation and play a hook
 * call does nothing.
 */
#include <algorithm>
#include <chrono>

#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

void Scene::FreePreUpdateHook::operator()(const StepContext& context) const
{
    Owner->InvokeScriptPhase(context, "OnFreePreUpdate", "Scene::FreePreUpdate");
}

void Scene::FreePostUpdateHook::operator()(const StepContext& context) const
{
    Owner->InvokeScriptPhase(context, "OnFreePostUpdate", "Scene::FreePostUpdate");
}

void Scene::AddFreeStepHooks()
{
    if (!m_Settings->FreeStepEnabled)
        return;
    // Both hooks reach the scene through Owner, so they must not fire after it is gone.
    m_TimeManager.AddFrameHook(FreePreUpdateHook{this}, 0, 0);
    m_TimeManager.AddFrameHook(FreePostUpdateHook{this}, 1, 0);
}

// Script methods may add or remove scripted entities: the pool is re-read at every step and no
// record is held across a call.
void Scene::InvokeScriptPhase(const StepContext& context, const std::string& method, const char*, float* elapsedMs)
{
    // This early return leaves elapsedMs unwritten.
    if (!m_ShouldSimulate || !m_IsPlaying)
        return;
    const float ts = float(double(context.StepNanoseconds) * 1e-9);
    const ScriptEngine& engine = ScriptEngine::GetInstance();
    const auto start = std::chrono::steady_clock::now();

    if (engine.HasManagedType("Tovin.Timer"))
        engine.InvokeStaticMethod("Tovin.Timer", "Internal_Tick", ts);

    if (Pool<ScriptComponent>* scripts = m_Registry.FindStorage<ScriptComponent>()) {
        // Clamping to the current size keeps the index valid when a call removes records: from i =
        // 5, a call that leaves 2 records continues at min(4, 2) = 2.
        for (size_t i = scripts->Size(); i > 0; i = std::min(i - 1, scripts->Size())) {
            Entity entity(scripts->At(i - 1), this);
            const uint64_t scriptID = scripts->RecordAt(i - 1).ScriptID;
            const uint64_t instance = scripts->RecordAt(i - 1).ManagedInstance;
            if (engine.IsValidScript(entity.GetDomain(), scriptID) && instance) {
                engine.InvokeMethod(instance, method, ts);
                continue;
            }
            TV_CONSOLE_LOG_ERROR("[Scripting] Entity '{}' (ID={}) has invalid script ID={}", entity.Name(),
                                 uint64_t(entity.GetUUID()), scriptID);
        }
    }

    if (elapsedMs) {
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now() - start).count();
        *elapsedMs = float(nanoseconds / 1000) * 0.001f;
    }
}

} // namespace Tovin
