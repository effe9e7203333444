/*
 * Each factory checks that the selected API value is 0 and then returns a new Bullet object typed
 * as its abstract interface, so callers never name a Bullet class. The box, sphere, capsule and
 * convex mesh factories hand the mass on; the compounds and the triangle mesh take none. Nothing
 * is kept here: the returned reference is the caller's hold on the shape.
 */
#include "Tovin/Physics/PhysicsShapes.h"

#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Bullet/BulletShapes.h"
#include "Tovin/Physics/PhysicsSystem.h"

namespace Tovin {

Ref<ImmutableCompoundShape> PhysicsShapes::CreateImmutableCompound(Entity entity)
{
    // The check reads the setting, not the running back end, so it passes even before
    // PhysicsSystem::Init.
    TV_CORE_VERIFY(PhysicsSystem::GetPhysicsAPIType() == 0);
    return Ref<BulletImmutableCompoundShape>::Create(entity);
}

Ref<MutableCompoundShape> PhysicsShapes::CreateMutableCompound(Entity entity)
{
    TV_CORE_VERIFY(PhysicsSystem::GetPhysicsAPIType() == 0);
    return Ref<BulletMutableCompoundShape>::Create(entity);
}

Ref<BoxShape> PhysicsShapes::CreateBox(Entity entity, float mass)
{
    TV_CORE_VERIFY(PhysicsSystem::GetPhysicsAPIType() == 0);
    return Ref<BulletBoxShape>::Create(entity, mass);
}

Ref<SphereShape> PhysicsShapes::CreateSphere(Entity entity, float mass)
{
    TV_CORE_VERIFY(PhysicsSystem::GetPhysicsAPIType() == 0);
    return Ref<BulletSphereShape>::Create(entity, mass);
}

Ref<CapsuleShape> PhysicsShapes::CreateCapsule(Entity entity, float mass)
{
    TV_CORE_VERIFY(PhysicsSystem::GetPhysicsAPIType() == 0);
    return Ref<BulletCapsuleShape>::Create(entity, mass);
}

Ref<ConvexMeshShape> PhysicsShapes::CreateConvexMesh(Entity entity, float mass)
{
    TV_CORE_VERIFY(PhysicsSystem::GetPhysicsAPIType() == 0);
    return Ref<BulletConvexMeshShape>::Create(entity, mass);
}

Ref<TriangleMeshShape> PhysicsShapes::CreateTriangleMesh(Entity entity)
{
    TV_CORE_VERIFY(PhysicsSystem::GetPhysicsAPIType() == 0);
    return Ref<BulletTriangleMeshShape>::Create(entity);
}

} // namespace Tovin
