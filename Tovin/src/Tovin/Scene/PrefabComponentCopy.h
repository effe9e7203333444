#pragma once

#include "Tovin/Scene/Scene.h"

namespace Tovin {

class PrefabManager;

// Copies one prefab entity's components into a new entity of the manager's scene. Each copy replaces a
// component the target already has (update listeners) or adds it (construct listeners).
struct PrefabComponentCopy {
    // One bit per copied type, in copy order (the bodies last).
    using TypeSet = uint64_t;
    static constexpr TypeSet AllTypes = ~TypeSet(0);

    PrefabManager* Manager;
    Entity Target;
    Entity Source;
    // The copied types the source may hold; the others are not looked up (SourceTypesOf).
    TypeSet SourceTypes = AllTypes;

    // Every copied type but the bodies; identity and hierarchy are the caller's.
    void CopyAll() const;
    // The rigid body, the character controller and the 2D body and colliders: copied once the target's
    // transform is final, so the listeners that make physics bodies see it.
    void CopyBodies() const;

    // The copied types of which the scene holds at least one record, for the copies of a whole tree of it.
    static TypeSet SourceTypesOf(Scene& scene);
    // Room in the target's pools of these types for `count` more records.
    static void ReserveMore(Registry& target, TypeSet types, size_t count);
};

template <typename T>
void CopyComponentIfExists(Scene& sourceScene, EntityHandle target, Registry& targetRegistry, EntityHandle source)
{
    if (const T* component = sourceScene.GetRegistry().TryGet<T>(source))
        targetRegistry.EmplaceOrReplace<T>(target, *component);
}

} // namespace Tovin
