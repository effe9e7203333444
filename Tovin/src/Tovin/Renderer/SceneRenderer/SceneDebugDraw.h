#pragma once

#include <unordered_set>

#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

class Renderer2D;
class Scene;
class SceneRenderer;

// Debug drawing of a scene: skeleton lines of the selection and 2D collider outlines, each when the
// renderer's options ask for it. Main thread only.
class SceneDebugDraw {
public:
    // Lines along the skeleton of every selected entity, or of its nearest ancestor that has one.
    static void DrawSelectedSkeletons(Scene& scene, const Ref<SceneRenderer>& renderer);
    // True when the entity or a descendant holds a submesh whose assets load (drawn or not). A bone past
    // the id list, a bone without an entity and a bone whose parent bone does not resolve draw no line.
    static bool DrawSkeletonBones(Scene& scene, const Ref<SceneRenderer>& renderer, Entity entity,
                                  std::unordered_set<UUID> visited);
    // Collider outlines, when the renderer shows physics colliders: of every entity, or of the selected
    // ones.
    static void DrawPhysics2DColliders(Scene& scene, const Ref<SceneRenderer>& renderer,
                                       const Ref<Renderer2D>& renderer2D);
};

} // namespace Tovin
