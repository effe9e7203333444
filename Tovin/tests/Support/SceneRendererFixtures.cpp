/*
 * Builds small scene renderers for tests and runs their queued set-up at once on the calling
 * thread.
 */
#include "Support/SceneRendererFixtures.h"

#include "Tovin/Core/MainThread.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {

SceneRendererSpecification TestSceneRendererSpecification(uint32_t width, uint32_t height)
{
    SceneRendererSpecification specification;
    specification.ViewportWidth = width;
    specification.ViewportHeight = height;
    // One texel per side keeps the shadow maps minimal; fields not set here keep their defaults.
    specification.ShadowResolution = 1;
    return specification;
}

Ref<SceneRenderer> CreateReadySceneRenderer(const SceneRendererSpecification& specification, const Ref<Scene>& scene)
{
    Ref<SceneRenderer> renderer = Ref<SceneRenderer>::Create(scene, specification);
    RenderCommandScope scope;
    // Must follow Create, whose set-up commands are waiting in this queue; any other commands
    // already queued run too.
    Renderer::GetRenderCommandQueue().Execute();
    return renderer;
}

} // namespace Tovin::Testing
