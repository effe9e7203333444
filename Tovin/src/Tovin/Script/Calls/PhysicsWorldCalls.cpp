#include <cmath>

#include "InternalCalls.g.h"
#include "Tovin/Physics/Physics2D.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/Calls/PhysicsBodyTarget.h"
#include "Tovin/Script/ScriptCall.h"

// The scene-wide physics rows: the 2D ray cast, the 3D scene's gravity and its radial impulse. Without a
// physics scene gravity and the impulse do nothing, silently.
namespace Tovin::InternalCalls {

// Every fixture the segment from Origin to Origin + MaxDistance x Direction crosses, in Box2D's order. A
// segment of no length crosses nothing (Box2D does not take one).
Brenn::InteropArray<ScriptRaycast2DHit> Physics_Raycast2D(ScriptRaycast2DQuery* query)
{
    ScriptCall call("Physics_Raycast2D");
    Scene* scene = call.Scene();
    if (!scene || scene->IsEditorScene() || !call.NotNull(query, "query") || !call.Finite(query->Origin, "Origin") ||
        !call.Finite(query->Direction, "Direction") || !call.Finite(query->MaxDistance, "MaxDistance"))
        return {};
    const glm::vec2 end = query->Origin + query->MaxDistance * query->Direction;
    const glm::vec2 segment = end - query->Origin;
    if (!ScriptCall::IsFinite(end) || !std::isfinite(glm::dot(segment, segment)) || glm::dot(segment, segment) <= 0.0f)
        return {};
    const std::vector<Raycast2DResult> results = Physics2D::Raycast(Ref<Scene>(scene), query->Origin, end);
    auto hits = Brenn::InteropArray<ScriptRaycast2DHit>::New(int32_t(results.size()));
    for (int32_t i = 0; i < hits.m_Length; i++) {
        const Raycast2DResult& result = results[size_t(i)];
        hits.m_Elements[i] = {result.HitEntity.IsValid() ? uint64_t(result.HitEntity.GetUUID()) : 0, result.Point,
                              result.Normal, result.Distance, 0};
    }
    return hits;
}

void Physics_GetGravity(glm::vec3* gravity)
{
    ScriptCall call("Physics_GetGravity");
    Scene* scene = call.Scene();
    if (!scene || !call.NotNull(gravity, "gravity"))
        return;
    if (Ref<PhysicsScene> physics = scene->GetPhysicsScene())
        *gravity = physics->GetGravity();
}

void Physics_SetGravity(glm::vec3* gravity)
{
    ScriptCall call("Physics_SetGravity");
    Scene* scene = call.Scene();
    if (!scene || !ReadsFinite(call, gravity, "gravity"))
        return;
    if (Ref<PhysicsScene> physics = scene->GetPhysicsScene())
        physics->SetGravity(*gravity);
}

void Physics_AddRadialImpulse(glm::vec3* origin, float radius, float strength, int32_t falloff, int32_t velocityChange)
{
    ScriptCall call("Physics_AddRadialImpulse");
    Scene* scene = call.Scene();
    if (!scene || !ReadsFinite(call, origin, "origin") || !call.Finite(radius, "radius") ||
        !call.Finite(strength, "strength"))
        return;
    if (Ref<PhysicsScene> physics = scene->GetPhysicsScene())
        physics->AddRadialImpulse(*origin, radius, strength, falloff == 1 ? FalloffMode::Linear : FalloffMode::Constant,
                                  velocityChange != 0);
}

} // namespace Tovin::InternalCalls
