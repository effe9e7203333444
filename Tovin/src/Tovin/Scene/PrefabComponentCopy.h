#pragma once

#include "Tovin/Scene/Scene.h"

namespace Tovin {

class PrefabManager;

// Copies one prefab entity's components into a new entity of the manager's scene. Each copy replaces a
// component the target already has (update listeners) or adds it (construct listeners).
struct PrefabComponentCopy {
    PrefabManager* Manager;
    Entity Target;
    Entity Source;

    // Every copied type but the bodies; identity and hierarchy are the caller's.
    void CopyAll() const;
    // The rigid body, the character controller and the 2D body and colliders: copied once the target's
    // transform is final, so the listeners that make physics bodies see it.
    void CopyBodies() const;
};

template <typename T>
void CopyComponentIfExists(Scene& sourceScene, EntityHandle target, Registry& targetRegistry, EntityHandle source)
{
    if (const T* component = sourceScene.GetRegistry().TryGet<T>(source))
        targetRegistry.EmplaceOrReplace<T>(target, *component);
}

} // namespace Tovin
