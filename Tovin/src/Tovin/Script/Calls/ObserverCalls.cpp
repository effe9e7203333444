#include "InternalCalls.g.h"
#include "Tovin/Recording/Observer.h"
#include "Tovin/Recording/SceneRecording.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::InternalCalls {

namespace {

// The observer of the scene the scripts run in, with the scene held for the call; without a scene the
// call does nothing.
template <typename Fn>
void WithObserver(Fn&& fn)
{
    const Ref<Scene> scene = ScriptEngine::GetInstance().GetSceneContext();
    if (scene)
        fn(SceneRecording::GetObserver(*scene));
}

} // namespace

void Observer_SetCurrentTaskIndex(int32_t index)
{
    WithObserver([&](Observer& observer) { observer.SetCurrentTaskIndex(index); });
}

void Observer_RegisterTask(int32_t index, Brenn::String description)
{
    std::string text(description);
    description.Free();
    WithObserver([&](Observer& observer) { observer.ScriptRegisterTask(index, text); });
}

void Observer_EndCurrentEpisode(int32_t success)
{
    WithObserver([&](Observer& observer) { observer.EndCurrentEpisode(success != 0); });
}

void Observer_StartRecording()
{
    WithObserver([](Observer& observer) { observer.StartRecording(); });
}

void Observer_StopRecording()
{
    WithObserver([](Observer& observer) { observer.StopRecording(); });
}

} // namespace Tovin::InternalCalls
