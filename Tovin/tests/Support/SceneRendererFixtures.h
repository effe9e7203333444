#pragma once

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/SceneRenderer.h"

namespace Tovin::Testing {

// A SceneRendererSpecification that a test without a window can build: a render size of its own and small shadow maps.
SceneRendererSpecification TestSceneRendererSpecification(uint32_t width = 320, uint32_t height = 180);

// A scene renderer on the started renderer whose set-up the render thread has already run (the queued
// commands are executed here), so its first BeginScene draws.
Ref<SceneRenderer> CreateReadySceneRenderer(const SceneRendererSpecification& specification = TestSceneRendererSpecification(),
                                            const Ref<Scene>& scene = nullptr);

} // namespace Tovin::Testing
