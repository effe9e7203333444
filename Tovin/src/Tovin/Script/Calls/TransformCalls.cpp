/*
 * Reads and writes an entity's local and world transform for scripts, and keeps its physics body
 * and animation basis in step with the writes. Getters go through Get, which finds the target,
 * tests the out pointer and then runs the row's lambda. Setters go through FindWritable and leave
 * when it returns no transform; those that sync a turn note the old local rotation first, write,
 * and end in SyncTurned. World values come from the scene as a copy, and SetWorld hands the
 * changed copy back to it.
 */
#include "InternalCalls.g.h"
#include "Tovin/Math/Math.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Script/Calls/TransformMath.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptGlue.h"

// The transform rows that are more than one field: records, matrices, world values and the rotation
// setters. Every pointer is tested; a value that is not finite is refused before it reaches the physics
// scene. The order of the writes, the physics syncs and the animation basis turns is part of each row.
namespace Tovin::InternalCalls {

namespace {

// A null Transform means the row has nothing to do. Owner is kept beside it because world reads,
// world writes and physics syncs take the entity, not the component.
struct Target {
    Entity Owner;
    TransformComponent* Transform = nullptr;
};

Target FindTarget(ScriptCall& call, uint64_t entityID)
{
    Entity entity = call.Entity(entityID);
    return {entity, call.Component<TransformComponent>(entity)};
}

template <typename T>
bool ReadsFinite(ScriptCall& call, const T* value, const char* role)
{
    // The null test must come first: it stops the && before value is dereferenced.
    return call.NotNull(value, role) && call.Finite(*value, role);
}

// Overload resolution prefers this non-template to the template above for a TransformRecord. All
// three fields are tested under the one role, so a bad Scale is reported as "transform", like a
// bad Translation.
bool ReadsFinite(ScriptCall& call, const TransformRecord* record, const char* role)
{
    return call.NotNull(record, role) && call.Finite(record->Translation, role) && call.Finite(record->Rotation, role) &&
           call.Finite(record->Scale, role);
}

// The target of a setter whose value is usable; no transform after a report.
template <typename T>
Target FindWritable(ScriptCall& call, uint64_t entityID, const T* value, const char* role)
{
    // The value is tested only once the transform is found, so a missing component leaves the
    // argument unread.
    Target target = FindTarget(call, entityID);
    if (target.Transform && !ReadsFinite(call, value, role))
        target.Transform = nullptr;
    // A refused value clears Transform but leaves Owner set, so callers must test Transform, not
    // Owner.
    return target;
}

// After a write that turned the entity: its body follows, then its animation's root-motion basis turns by
// the change of the local rotation.
void SyncTurned(Entity entity, const glm::quat& before)
{
    ScriptGlue::SyncTransformToPhysics(entity);
    // Fetched again after the sync, not through a pointer taken before it. The caller must have
    // copied before ahead of its own write, as the old rotation is gone by now.
    const glm::quat after = entity.GetComponent<TransformComponent>().Rotation;
    AnimationComponent::ApplyEntityRotationChange(entity, before, after);
}

// When the transform is missing or out is null, read does not run and the script's variable keeps
// what it held.
template <typename Out, typename Read>
void Get(ScriptCall& call, uint64_t entityID, Out* out, const char* role, Read read)
{
    Target target = FindTarget(call, entityID);
    if (target.Transform && call.NotNull(out, role))
        *out = read(target);
}

// Returns a copy: changing it does nothing to the entity until it is passed to
// SetWorldSpaceTransform.
TransformComponent World(const Target& target) { return target.Owner.GetScene()->GetWorldSpaceTransform(target.Owner); }

TransformRecord RecordOf(const TransformComponent& transform)
{
    // The record's Rotation holds Euler angles, not the quaternion; the record setters feed it
    // back through SetRotationEuler.
    return {transform.Translation, transform.RotationEuler, transform.Scale};
}

// The world record changed by change, stored back relative to the parent.
template <typename Change>
void SetWorld(const Target& target, Change change)
{
    // Fields that change leaves alone go back as they were read. With an unturned, unscaled parent
    // at x = 10 and a child at local x = 2, the world x reads 12; setting it to 15 stores a local
    // x of 5.
    TransformComponent world = World(target);
    change(world);
    target.Owner.GetScene()->SetWorldSpaceTransform(target.Owner, world);
}

// A failed decomposition (bottom-right element 0) keeps what the transform held; its Euler angles are
// still taken again from its rotation.
void Decompose(const glm::mat4& matrix, TransformComponent& transform)
{
    // Uninitialized until the decomposition succeeds, so they may be read only inside the if.
    glm::vec3 translation, scale;
    glm::quat rotation;
    if (Math::DecomposeTransform(matrix, translation, rotation, scale)) {
        transform.Translation = translation;
        transform.Rotation = rotation;
        transform.Scale = scale;
    }
    // Rotation was assigned directly above, without SetRotation, so the Euler angles have to be
    // derived here to match it.
    transform.RotationEuler = TransformMath::PrincipalEulerAngles(transform.Rotation);
}

} // namespace

void TransformComponent_GetTransform(uint64_t entityID, TransformRecord* transform)
{
    ScriptCall call("TransformComponent_GetTransform");
    // Reads the stored local fields; the scene is not asked, unlike in the world getters.
    Get(call, entityID, transform, "transform", [](const Target& t) { return RecordOf(*t.Transform); });
}

void TransformComponent_GetTransformMatrix(uint64_t entityID, glm::mat4* matrix)
{
    ScriptCall call("TransformComponent_GetTransformMatrix");
    Get(call, entityID, matrix, "matrix", [](const Target& t) { return t.Transform->GetTransform(); });
}

void TransformComponent_GetWorldTranslation(uint64_t entityID, glm::vec3* translation)
{
    ScriptCall call("TransformComponent_GetWorldTranslation");
    Get(call, entityID, translation, "translation", [](const Target& t) { return World(t).Translation; });
}

void TransformComponent_GetWorldRotation(uint64_t entityID, glm::vec3* euler)
{
    ScriptCall call("TransformComponent_GetWorldRotation");
    Get(call, entityID, euler, "rotation", [](const Target& t) { return World(t).RotationEuler; });
}

void TransformComponent_GetWorldRotationQuat(uint64_t entityID, glm::quat* rotation)
{
    ScriptCall call("TransformComponent_GetWorldRotationQuat");
    Get(call, entityID, rotation, "rotation", [](const Target& t) { return World(t).Rotation; });
}

void TransformComponent_GetWorldScale(uint64_t entityID, glm::vec3* scale)
{
    ScriptCall call("TransformComponent_GetWorldScale");
    Get(call, entityID, scale, "scale", [](const Target& t) { return World(t).Scale; });
}

void TransformComponent_GetWorldSpaceTransform(uint64_t entityID, TransformRecord* transform)
{
    ScriptCall call("TransformComponent_GetWorldSpaceTransform");
    // One world computation fills all three fields, where the separate world getters would each
    // run their own.
    Get(call, entityID, transform, "transform", [](const Target& t) { return RecordOf(World(t)); });
}

void TransformComponent_GetWorldTransformMatrix(uint64_t entityID, glm::mat4* matrix)
{
    ScriptCall call("TransformComponent_GetWorldTransformMatrix");
    Get(call, entityID, matrix, "matrix", [](const Target& t) { return World(t).GetTransform(); });
}

void TransformComponent_SetRotation(uint64_t entityID, glm::vec3* euler)
{
    ScriptCall call("TransformComponent_SetRotation");
    Target target = FindWritable(call, entityID, euler, "euler");
    if (!target.Transform)
        return;
    // Must be copied before the write below, or SyncTurned would see no change.
    const glm::quat before = target.Transform->Rotation;
    target.Transform->SetRotationEuler(*euler);
    SyncTurned(target.Owner, before);
}

void TransformComponent_SetRotationQuat(uint64_t entityID, glm::quat* rotation)
{
    ScriptCall call("TransformComponent_SetRotationQuat");
    Target target = FindWritable(call, entityID, rotation, "rotation");
    if (!target.Transform)
        return;
    const glm::quat before = target.Transform->Rotation;
    target.Transform->SetRotation(*rotation);
    SyncTurned(target.Owner, before);
}

// The body follows the translation and the rotation; the scale is stored after both syncs.
void TransformComponent_SetTransform(uint64_t entityID, TransformRecord* transform)
{
    ScriptCall call("TransformComponent_SetTransform");
    Target target = FindWritable(call, entityID, transform, "transform");
    if (!target.Transform)
        return;
    // Copied before the first write, so the values stored after the syncs do not depend on the
    // script's memory staying unchanged.
    const TransformRecord record = *transform;
    const glm::quat before = target.Transform->Rotation;
    target.Transform->Translation = record.Translation;
    // This sync runs with the new translation and still the old rotation; SyncTurned below syncs
    // again with both.
    ScriptGlue::SyncTransformToPhysics(target.Owner);
    // The component is looked up again after each sync, so target.Transform does not have to stay
    // valid across them.
    target.Owner.GetComponent<TransformComponent>().SetRotationEuler(record.Rotation);
    SyncTurned(target.Owner, before);
    target.Owner.GetComponent<TransformComponent>().Scale = record.Scale;
}

void TransformComponent_SetTransformMatrix(uint64_t entityID, glm::mat4* matrix)
{
    ScriptCall call("TransformComponent_SetTransformMatrix");
    Target target = FindWritable(call, entityID, matrix, "matrix");
    if (!target.Transform)
        return;
    const glm::quat before = target.Transform->Rotation;
    // If the matrix cannot be decomposed, the local rotation stays as it was, yet SyncTurned still
    // runs.
    Decompose(*matrix, *target.Transform);
    SyncTurned(target.Owner, before);
}

void TransformComponent_SetWorldTranslation(uint64_t entityID, glm::vec3* translation)
{
    ScriptCall call("TransformComponent_SetWorldTranslation");
    Target target = FindWritable(call, entityID, translation, "translation");
    if (!target.Transform)
        return;
    SetWorld(target, [&](TransformComponent& world) { world.Translation = *translation; });
    // A plain sync is enough, as the world rotation went back as read and there is no turn to pass
    // to the animation.
    ScriptGlue::SyncTransformToPhysics(target.Owner);
}

void TransformComponent_SetWorldRotation(uint64_t entityID, glm::vec3* euler)
{
    ScriptCall call("TransformComponent_SetWorldRotation");
    Target target = FindWritable(call, entityID, euler, "euler");
    if (!target.Transform)
        return;
    // The local rotation, not the world one, because SyncTurned compares local rotations. Under a
    // parent turned 90 degrees about Y, an unturned child given a world rotation of 90 degrees
    // about Y keeps its local rotation, so its basis has nothing to follow.
    const glm::quat before = target.Transform->Rotation;
    SetWorld(target, [&](TransformComponent& world) { world.SetRotationEuler(*euler); });
    SyncTurned(target.Owner, before);
}

void TransformComponent_SetWorldRotationQuat(uint64_t entityID, glm::quat* rotation)
{
    ScriptCall call("TransformComponent_SetWorldRotationQuat");
    Target target = FindWritable(call, entityID, rotation, "rotation");
    if (!target.Transform)
        return;
    const glm::quat before = target.Transform->Rotation;
    SetWorld(target, [&](TransformComponent& world) { world.SetRotation(*rotation); });
    SyncTurned(target.Owner, before);
}

// No sync: the body keeps its scale until another write syncs it.
void TransformComponent_SetWorldScale(uint64_t entityID, glm::vec3* scale)
{
    ScriptCall call("TransformComponent_SetWorldScale");
    Target target = FindWritable(call, entityID, scale, "scale");
    if (!target.Transform)
        return;
    SetWorld(target, [&](TransformComponent& world) { world.Scale = *scale; });
}

// Unlike SetWorldRotation, no turn of the animation basis.
void TransformComponent_SetWorldSpaceTransform(uint64_t entityID, TransformRecord* transform)
{
    ScriptCall call("TransformComponent_SetWorldSpaceTransform");
    Target target = FindWritable(call, entityID, transform, "transform");
    if (!target.Transform)
        return;
    // All three fields change in one world copy, so the conversion back to local values happens
    // once.
    SetWorld(target, [&](TransformComponent& world) {
        world.Translation = transform->Translation;
        world.SetRotationEuler(transform->Rotation);
        world.Scale = transform->Scale;
    });
    ScriptGlue::SyncTransformToPhysics(target.Owner);
}

void TransformComponent_SetWorldTransformMatrix(uint64_t entityID, glm::mat4* matrix)
{
    ScriptCall call("TransformComponent_SetWorldTransformMatrix");
    Target target = FindWritable(call, entityID, matrix, "matrix");
    if (!target.Transform)
        return;
    const glm::quat before = target.Transform->Rotation;
    // Decompose works on the world copy here: on failure the world values read a moment ago are
    // stored back, with their Euler angles derived again.
    SetWorld(target, [&](TransformComponent& world) { Decompose(*matrix, world); });
    SyncTurned(target.Owner, before);
}

} // namespace Tovin::InternalCalls
