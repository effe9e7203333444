#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "BenchRenderer.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Renderer2D.h"

using namespace Tovin;

namespace {

constexpr int QuadCount = 10000;

// One transform per quad, spread over a 100 x 100 grid.
std::vector<glm::mat4> QuadTransforms()
{
    std::vector<glm::mat4> transforms;
    transforms.reserve(QuadCount);
    for (int i = 0; i < QuadCount; i++)
        transforms.push_back(glm::translate(glm::mat4(1.0f), { float(i % 100), float(i / 100), 0.0f }));
    return transforms;
}

// A 2D renderer on the null device; each scene's recorded commands are run so that its staging comes back.
struct QuadScene {
    Bench::RendererSession Session;
    Ref<Renderer2D> Renderer = Ref<Renderer2D>::Create();
    std::vector<glm::mat4> Transforms = QuadTransforms();

    void RunCommands()
    {
        RenderCommandScope scope;
        Renderer::GetRenderCommandQueue().Execute();
    }
};

// The vertices of the same quads written into one array and copied once, as the upload would copy them.
void Renderer2DQuads_Baseline(benchmark::State& state)
{
    const std::vector<glm::mat4> transforms = QuadTransforms();
    const glm::vec4 corners[4] = { { -0.5f, -0.5f, 0.0f, 1.0f }, { 0.5f, -0.5f, 0.0f, 1.0f }, { 0.5f, 0.5f, 0.0f, 1.0f },
                                   { -0.5f, 0.5f, 0.0f, 1.0f } };
    const glm::vec2 uvs[4] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } };
    std::vector<QuadVertex> vertices(size_t(QuadCount) * 4);
    std::vector<QuadVertex> upload(vertices.size());
    for (auto _ : state) {
        for (int q = 0; q < QuadCount; q++)
            for (int i = 0; i < 4; i++)
                vertices[size_t(q) * 4 + i] = { glm::vec3(transforms[q] * corners[i]), glm::vec4(1.0f), uvs[i], 0.0f, 1.0f };
        std::memcpy(upload.data(), vertices.data(), vertices.size() * sizeof(QuadVertex));
        benchmark::DoNotOptimize(upload.data());
    }
}
BENCHMARK(Renderer2DQuads_Baseline)->Name("Renderer2DQuads/Baseline")->Unit(benchmark::kMicrosecond);

// 10,000 solid quads in one scene: staging, upload and the recorded draws.
void Renderer2DQuads_DrawQuad(benchmark::State& state)
{
    QuadScene scene;
    for (auto _ : state) {
        scene.Renderer->ResetStats();
        scene.Renderer->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f));
        for (const glm::mat4& transform : scene.Transforms)
            scene.Renderer->DrawQuad(transform, glm::vec4(1.0f));
        scene.Renderer->EndScene();
        scene.RunCommands();
    }
    if (scene.Renderer->GetStatistics().QuadCount != uint32_t(QuadCount))
        state.SkipWithError("the quads were not counted");
    state.SetLabel("limit=3");
}
BENCHMARK(Renderer2DQuads_DrawQuad)->Name("Renderer2DQuads/DrawQuad")->Unit(benchmark::kMicrosecond);

} // namespace
