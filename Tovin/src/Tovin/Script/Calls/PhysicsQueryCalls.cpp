#include <vector>

#include "InternalCalls.g.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/Calls/ManagedQueryObjects.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptGlue.h"
#include "Tovin/Script/ScriptGlueHelpers.h"

// The 3D scene queries. A query needs the active scene playing outside the editor and its physics scene;
// otherwise it answers false or 0 and leaves the hit record as it was. A hit passes the component filter
// when its entity holds one (ray cast) or all (shape cast, overlap) of the query's managed component types;
// a hit entity the scene does not know fails the filter.
namespace Tovin::InternalCalls {

namespace {

enum class Needs { AnyOf, AllOf };

bool Holds(Entity& entity, int32_t typeID)
{
    const auto has = ComponentHasFunctions.find(typeID);
    return typeID != -1 && has != ComponentHasFunctions.end() && has->second(entity);
}

bool PassesFilter(Scene& scene, UUID hitEntity, const Brenn::InteropArray<int32_t>& required, Needs needs)
{
    if (required.m_Length <= 0 || !required.m_Elements)
        return true;
    Entity entity = scene.TryGetEntityWithUUID(hitEntity);
    if (!entity.IsValid())
        return false;
    for (int32_t i = 0; i < required.m_Length; i++) {
        // A type that is unknown ends an any-of walk as a failure, as it fails an all-of one.
        if (required.m_Elements[i] == -1)
            return false;
        const bool held = Holds(entity, required.m_Elements[i]);
        if (needs == Needs::AnyOf && held)
            return true;
        if (needs == Needs::AllOf && !held)
            return false;
    }
    return needs == Needs::AllOf;
}

std::vector<UUID> ExcludedIDs(const Brenn::InteropArray<uint64_t>& excluded)
{
    if (excluded.m_Length <= 0 || !excluded.m_Elements)
        return {};
    return std::vector<UUID>(excluded.m_Elements, excluded.m_Elements + excluded.m_Length);
}

// The playing scene a query runs on, outside the editor; null (reported only without a scene) otherwise.
Scene* QueryScene(ScriptCall& call)
{
    Scene* scene = call.Scene();
    return scene && !scene->IsEditorScene() ? scene : nullptr;
}

// The query record's arrays and placement, as every query reads them.
template <typename Query>
bool ReadsQuery(ScriptCall& call, const Query* query)
{
    return call.NotNull(query, "query") && call.ArrayIn(&query->RequiredComponents, "RequiredComponents") &&
           call.ArrayIn(&query->ExcludedEntities, "ExcludedEntities") && call.Finite(query->Origin, "Origin") &&
           call.Finite(query->Direction, "Direction") && call.Finite(query->MaxDistance, "MaxDistance");
}

// Where a cast starts, where it goes and whom it passes by.
template <typename Info, typename Query>
void PlaceCast(Info& info, const Query& query)
{
    info.Origin = query.Origin;
    info.Direction = query.Direction;
    info.MaxDistance = query.MaxDistance;
    info.ExcludedEntities = ExcludedIDs(query.ExcludedEntities);
}

void WriteEmptyHit(ScriptQueryHit& hit)
{
    ReleaseObject(hit.HitCollider);
    hit.HitEntity = 0;
    hit.Position = glm::vec3(0.0f);
    hit.Normal = glm::vec3(0.0f);
    hit.Distance = 0.0f;
}

// The physics hit into the record; its collider when the hit carries a shape, else the record's own.
void WriteHit(ScriptCall& call, Scene& scene, const SceneQueryHit& from, ScriptQueryHit& to, bool keepCollider)
{
    to.HitEntity = from.HitEntity;
    to.Position = from.Position;
    to.Normal = from.Normal;
    to.Distance = from.Distance;
    if (from.HitCollider || !keepCollider)
        to.HitCollider = MakeHitCollider(call, scene, from);
}

// The result of a cast that ran: the filtered hit, or the empty one.
int32_t FinishCast(ScriptCall& call, Scene& scene, bool found, const SceneQueryHit& result,
                   const Brenn::InteropArray<int32_t>& required, Needs needs, ScriptQueryHit& hit)
{
    if (!found || !PassesFilter(scene, result.HitEntity, required, needs)) {
        WriteEmptyHit(hit);
        return 0;
    }
    WriteHit(call, scene, result, hit, true);
    return 1;
}

} // namespace

int32_t Physics_CastRay(ScriptRayQuery* query, ScriptQueryHit* hit)
{
    ScriptCall call("Physics_CastRay");
    Scene* scene = QueryScene(call);
    if (!scene || !ReadsQuery(call, query) || !call.NotNull(hit, "hit"))
        return 0;
    Ref<PhysicsScene> physics = scene->GetPhysicsScene();
    if (!physics)
        return 0;
    RayCastInfo info;
    PlaceCast(info, *query);
    SceneQueryHit result;
    const bool found = physics->CastRay(info, result);
    return FinishCast(call, *scene, found, result, query->RequiredComponents, Needs::AnyOf, *hit);
}

int32_t Physics_CastShape(ScriptShapeQuery* query, ScriptQueryHit* hit)
{
    ScriptCall call("Physics_CastShape");
    Scene* scene = QueryScene(call);
    if (!scene || !ReadsQuery(call, query) || !call.NotNull(hit, "hit"))
        return 0;
    ShapeCastInfo info;
    if (!ReadQueryShape(call, query->Shape, info))
        return 0;
    Ref<PhysicsScene> physics = scene->GetPhysicsScene();
    if (!physics)
        return 0;
    PlaceCast(info, *query);
    SceneQueryHit result;
    const bool found = physics->CastShape(info, result);
    return FinishCast(call, *scene, found, result, query->RequiredComponents, Needs::AllOf, *hit);
}

// Every hit passes the filter or none is written. The caller's array takes the hits when it holds enough
// elements (its count stays); otherwise it is replaced by a new array of exactly the hits, the caller's
// old block staying the caller's.
int32_t Physics_OverlapShape(ScriptShapeQuery* query, Brenn::InteropArray<ScriptQueryHit>* hits)
{
    ScriptCall call("Physics_OverlapShape");
    Scene* scene = QueryScene(call);
    if (!scene || !ReadsQuery(call, query) || !call.NotNull(hits, "hits"))
        return 0;
    ShapeOverlapInfo info;
    if (!ReadQueryShape(call, query->Shape, info))
        return 0;
    Ref<PhysicsScene> physics = ScriptGlue::GetPhysicsScene();
    if (!physics)
        return 0;
    info.Origin = query->Origin;
    info.ExcludedEntities = ExcludedIDs(query->ExcludedEntities);
    SceneQueryHit* found = nullptr;
    const int32_t count = int32_t(physics->OverlapShape(info, &found));
    if (count <= 0 || !found)
        return 0;
    for (int32_t i = 0; i < count; i++)
        if (!PassesFilter(*scene, found[i].HitEntity, query->RequiredComponents, Needs::AllOf))
            return 0;
    if (hits->m_Length < count || !hits->m_Elements) {
        *hits = Brenn::InteropArray<ScriptQueryHit>::New(count);
        if (!hits->m_Elements)
            return 0;
    }
    for (int32_t i = 0; i < count; i++)
        WriteHit(call, *scene, found[i], hits->m_Elements[i], false);
    return count;
}

} // namespace Tovin::InternalCalls
