#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

class Scene;

// Progress of a MuJoCo model compilation, filled by the simulation; opaque here.
struct MujocoCompileProgress;

// Reference-counted shell of a live MuJoCo model, until the MuJoCo simulation exists: it records what
// it was made from and the roots it was asked to build from. It keeps the scene as a plain pointer,
// since the scene owns it through a component.
class MujocoSceneInstance : public RefCounted {
public:
    MujocoSceneInstance() = default;
    MujocoSceneInstance(AssetHandle mujocoScene, Scene* scene, const glm::mat4& rootTransform,
                        MujocoCompileProgress* progress)
        : MujocoScene(mujocoScene), OwnerScene(scene), RootTransform(rootTransform), Progress(progress) {}

    // Builds the model for the entities under root; the shell only records the root.
    bool Instantiate(Entity root)
    {
        InstantiatedRoots.push_back(root);
        return true;
    }

    AssetHandle MujocoScene = 0;
    Scene* OwnerScene = nullptr;
    glm::mat4 RootTransform = glm::mat4(1.0f);
    MujocoCompileProgress* Progress = nullptr;
    std::vector<Entity> InstantiatedRoots;
};

} // namespace Tovin
