#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

class Environment;
class MeshSource;
class Scene;
class SceneRenderer;
struct SubmeshComponent;

// The sky the prepare step chose for a scene, kept on the scene entity from frame to frame; the scene
// renderer reads it when a frame begins. Until the first gather: no environment, intensity 0, LOD 1.
struct SceneSkyComponent {
    Ref<Tovin::Environment> Environment;
    float Intensity = 0.0f;
    float SkyboxLod = 1.0f;
};

// The scene renderer's prepare step: gathers what a scene shows from a camera into the per-frame lists the
// scene renderer reads (the scene's light environment, its sky record, the mesh submissions and the 2D
// passes), one gather per kind of thing. Main thread only.
class ScenePrepare {
public:
    // Lights, sky, static and skinned meshes, debug shapes and MuJoCo visuals, then (when the renderer has
    // a final image) sprites, text and the 2D debug shapes, as seen from the camera entity (which holds a
    // CameraComponent), for the viewport rectangle. The scene is read here only: an immediate renderer's
    // 2D passes are recorded by its owner's FlushDrawList, over the composite, from what was gathered here.
    static void Prepare(Scene& scene, const Ref<SceneRenderer>& renderer, Entity cameraEntity, uint32_t left,
                        uint32_t top, uint32_t right, uint32_t bottom);

    // Debug shapes of a system above the renderer, drawn into the frame after the selected skeletons and
    // before the MuJoCo visuals, in installation order. Installed at start-up.
    using DebugShapes = void (*)(Scene& scene, const Ref<SceneRenderer>& renderer);
    static void AddDebugShapes(DebugShapes shapes);

    // The mesh source of a submesh whose mesh and source both load, else null.
    static Ref<MeshSource> LoadSubmeshSource(const SubmeshComponent& submesh);
};

} // namespace Tovin
