#pragma once

#include "Tovin/Scene/Registry/EntityHandle.h"

namespace Tovin {

class Registry;
class Scene;

// The component listeners that keep a playing scene's physics worlds in step with its entities, called
// as listener(scene, registry, entity). Apart from the mesh collider's, they act only while the scene
// plays and has the world they serve; editor scenes never connect them. Main thread only.
class ScenePhysicsListeners {
public:
    // A mesh collider naming a valid collider asset makes sure that asset exists.
    static void OnMeshColliderConstruct(Scene* scene, Registry& registry, EntityHandle entity);
    // Bodies and character controllers of the 3D world, made and destroyed with their components.
    static void OnRigidBodyConstruct(Scene* scene, Registry& registry, EntityHandle entity);
    static void OnRigidBodyDestroy(Scene* scene, Registry& registry, EntityHandle entity);
    static void OnCharacterControllerConstruct(Scene* scene, Registry& registry, EntityHandle entity);
    static void OnCharacterControllerDestroy(Scene* scene, Registry& registry, EntityHandle entity);

    // The 2D world (ScenePhysics2D.cpp): a body made while playing takes its mass at once; colliders added
    // while playing sit at the body origin, their Offset not applied.
    static void OnRigidBody2DConstruct(Scene* scene, Registry& registry, EntityHandle entity);
    static void OnRigidBody2DDestroy(Scene* scene, Registry& registry, EntityHandle entity);
    static void OnBoxCollider2DConstruct(Scene* scene, Registry& registry, EntityHandle entity);
    static void OnCircleCollider2DConstruct(Scene* scene, Registry& registry, EntityHandle entity);
};

} // namespace Tovin
