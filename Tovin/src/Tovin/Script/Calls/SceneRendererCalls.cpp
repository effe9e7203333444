#include "InternalCalls.g.h"
#include "Tovin/Renderer/DebugRenderer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Script/ScriptCall.h"

// The debug draw rows: each queues one command on the active scene renderer's debug renderer, which the
// scene replays in order at its next frame and then empties. The arguments are copied into the command.
// The scene renderer's settings rows are field rows.
namespace Tovin::InternalCalls {

namespace {

// The debug renderer of the active scene renderer; null after the report.
DebugRenderer* FindDebugRenderer(ScriptCall& call)
{
    SceneRenderer* renderer = call.SceneRenderer();
    return renderer ? &renderer->GetDebugRenderer() : nullptr;
}

} // namespace

void DebugRenderer_DrawLine(glm::vec3* start, glm::vec3* end, glm::vec4* color)
{
    ScriptCall call("DebugRenderer_DrawLine");
    DebugRenderer* debug = FindDebugRenderer(call);
    if (debug && call.NotNull(start, "start") && call.NotNull(end, "end") && call.NotNull(color, "color"))
        debug->DrawLine(*start, *end, *color, false);
}

void DebugRenderer_DrawCircle(glm::vec3* position, glm::vec3* rotation, float radius, glm::vec4* color)
{
    ScriptCall call("DebugRenderer_DrawCircle");
    DebugRenderer* debug = FindDebugRenderer(call);
    if (debug && call.NotNull(position, "position") && call.NotNull(rotation, "rotation") &&
        call.NotNull(color, "color"))
        debug->DrawCircle(*position, *rotation, radius, *color, false);
}

void DebugRenderer_DrawQuadBillboard(glm::vec3* position, glm::vec2* size, glm::vec4* color)
{
    ScriptCall call("DebugRenderer_DrawQuadBillboard");
    DebugRenderer* debug = FindDebugRenderer(call);
    if (debug && call.NotNull(position, "position") && call.NotNull(size, "size") && call.NotNull(color, "color"))
        debug->DrawQuadBillboard(*position, *size, *color);
}

void DebugRenderer_SetLineWidth(float width)
{
    ScriptCall call("DebugRenderer_SetLineWidth");
    if (DebugRenderer* debug = FindDebugRenderer(call))
        debug->SetLineWidth(width);
}

} // namespace Tovin::InternalCalls
