#pragma once

#include <cstdint>

#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Script/InternalCallTypes.h"
#include "Tovin/Script/ScriptCall.h"

namespace Tovin::InternalCalls {

// The managed objects of the query rows. Main thread; without a script runtime no type is known and
// nothing is made.

// A Tovin.Collider for the hit's shape, owned by the caller: its shape object (Tovin.BoxShape, SphereShape,
// CapsuleShape, or ConvexMeshShape / TriangleMeshShape over the collider's Tovin.StaticMesh or Tovin.Mesh)
// and the collider component's offset. The null object for a hit without a shape, a shape of another kind,
// a mesh collider without its assets, or an entity without the collider component the shape implies
// (reported: "{call}: hit entity {id} has no {Component}; HitCollider is null").
ObjectRecord MakeHitCollider(ScriptCall& call, Scene& scene, const SceneQueryHit& hit);

// Gives back the handle a record holds and clears it; nothing for the null object.
void ReleaseObject(ObjectRecord& object);

// The query shape a script passed (a Tovin.Shape: box, sphere or capsule) read into info; false, after the
// report "{call}: argument 'Shape' is not a Tovin.Shape", for anything else, and silently for a shape type
// the queries do not take.
bool ReadQueryShape(ScriptCall& call, const ObjectRecord& shape, ShapeOverlapInfo& info);

} // namespace Tovin::InternalCalls
