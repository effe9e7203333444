#pragma once

#include <glm/glm.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"

namespace Tovin {

class Entity;
class Scene;
struct StepContext;

// Progress of a MuJoCo model compilation, filled by the simulation; opaque here.
struct MujocoCompileProgress;

// A live MuJoCo model built from a scene asset and the entities under a root. It keeps the scene as a
// plain pointer, since the scene owns it through a component. Until the simulation exists it only keeps
// what it was made from.
class MujocoSceneInstance : public RefCounted {
public:
    MujocoSceneInstance() = default;
    MujocoSceneInstance(AssetHandle mujocoScene, Scene* scene, const glm::mat4& rootTransform,
                        MujocoCompileProgress* progress)
        : MujocoScene(mujocoScene), OwnerScene(scene), RootTransform(rootTransform), Progress(progress) {}

    // Builds the model for the entities under root.
    bool Instantiate(Entity root);

    // The scene's bound tasks, per step: the root's world pose and the entity poses in, the stages of
    // a step, the simulated poses back out.
    void UpdateRootOffset(const glm::mat4& rootTransform);
    void SyncFromEntities(Scene* scene);
    void PreStep(const StepContext& context);
    void ApplyControl(const StepContext& context);
    void SimulatePhysics(const StepContext& context);
    void SimulateWithSubsteps(const StepContext& context, int32_t substeps);
    void SyncToEntities(Scene* scene);

    AssetHandle MujocoScene = 0;
    Scene* OwnerScene = nullptr;
    glm::mat4 RootTransform = glm::mat4(1.0f);
    MujocoCompileProgress* Progress = nullptr;
};

} // namespace Tovin
