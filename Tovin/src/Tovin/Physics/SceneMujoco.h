#pragma once

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Core/TimeTypes.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/Registry/EntityHandle.h"

namespace Tovin {

class MujocoSceneInstance;
struct MujocoCompileProgress;
class Registry;
class Scene;
struct MujocoInstanceRecord;

// A scene's MuJoCo roots: the record list of live instances that the MuJoCo tasks step, and the step
// bodies themselves. Main thread only; the step bodies run on the time manager's tasks.
class SceneMujoco {
public:
    // Records the instance of every MuJoCo root that has one; a root already listed is updated.
    static void BakeInstances(Scene& scene);
    // The root's record names instance; a root not listed yet is added.
    static void Record(Scene& scene, Entity root, MujocoSceneInstance* instance);

    // The instance of the first MujocoSceneComponent holder of the entity's subtree when its MuJoCo scene
    // loads, else null. Ancestors are not searched.
    static Ref<MujocoSceneInstance> GetSceneInstance(Scene& scene, Entity entity);
    // A fresh instance for the entity's MuJoCo scene (nothing when the handle is not valid), placed at the
    // entity's world transform, stored in its component and built under it; the root's record follows.
    static void CreateSceneInstance(Scene& scene, Entity entity, MujocoCompileProgress* progress);
    // The same at a given placement (the scene reader places every root at the identity).
    static void CreateSceneInstance(Scene& scene, Entity entity, MujocoCompileProgress* progress,
                                    const glm::mat4& rootTransform);

    // Component listeners, called as listener(scene, registry, entity). A new MuJoCo mesh collider takes
    // the entity's static mesh when its own does not load; a MuJoCo scene component entering or leaving
    // updates the record list.
    static void OnMeshColliderConstruct(Scene* scene, Registry& registry, EntityHandle entity);
    static void OnSceneComponentConstruct(Scene* scene, Registry& registry, EntityHandle entity);
    static void OnSceneComponentDestroy(Scene* scene, Registry& registry, EntityHandle entity);

    // Step bodies over every recorded instance: the split stages (mode 0), one single step (mode 1) and
    // substeps (mode 2). Records without an instance are skipped.
    static void SyncFromEntities(Scene& scene);
    static void PreStep(Scene& scene, const StepContext& context);
    static void ApplyControl(Scene& scene, const StepContext& context);
    static void Simulate(Scene& scene, const StepContext& context);
    static void SyncToEntities(Scene& scene);
    static void SingleStep(Scene& scene, const StepContext& context);
    static void Substeps(Scene& scene, const StepContext& context);
};

} // namespace Tovin
