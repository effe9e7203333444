#include "InternalCalls.g.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Script/ScriptApplicationServices.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

// The frame's timings for on-screen statistics, in milliseconds. Without an application (no installed
// services), a scene renderer or a scene, each reads 0.
namespace Tovin::InternalCalls {

namespace {

ScriptFrameTimings Timings()
{
    ScriptApplicationServices* services = ScriptApplicationServices::Get();
    return services ? services->GetFrameTimings() : ScriptFrameTimings{};
}

} // namespace

float PerformanceTimers_GetFrameTime() { return Timings().FrameTime * 1000.0f; }

float PerformanceTimers_GetGPUTime()
{
    Ref<SceneRenderer> renderer = ScriptEngine::GetInstance().GetSceneRenderer();
    return renderer ? renderer->GetGPUTime() : 0.0f;
}

float PerformanceTimers_GetMainThreadWorkTime() { return Timings().MainThreadWorkTime; }
float PerformanceTimers_GetMainThreadWaitTime() { return Timings().MainThreadWaitTime; }
float PerformanceTimers_GetRenderThreadWorkTime() { return Timings().RenderThreadWorkTime; }
float PerformanceTimers_GetRenderThreadWaitTime() { return Timings().RenderThreadWaitTime; }

// 1 / frame time truncated; 0 for a frame time that is not positive and finite (the first frame).
int32_t PerformanceTimers_GetFramesPerSecond()
{
    const float frameTime = Timings().FrameTime;
    if (!(frameTime > 0.0f) || !std::isfinite(frameTime))
        return 0;
    const float perSecond = 1.0f / frameTime;
    return perSecond >= 2147483647.0f ? INT32_MAX : int32_t(perSecond);
}

uint32_t PerformanceTimers_GetEntityCount()
{
    ScriptCall call("PerformanceTimers_GetEntityCount");
    Scene* scene = call.SceneIfAny();
    return scene ? uint32_t(scene->GetEntityMap().size()) : 0;
}

int32_t PerformanceTimers_GetScriptEntityCount() { return 0; }

} // namespace Tovin::InternalCalls
