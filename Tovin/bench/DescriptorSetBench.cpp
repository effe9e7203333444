/*
 * Measures what it costs to find that none of a pass's twelve inputs has changed. The baseline
 * compares twelve pointers with recorded copies; the subject calls
 * DescriptorSetManager::InvalidateAndUpdate on a manager that was baked once with twelve images.
 * Afterwards the subject checks that its binding set is still the baked one, so that a rebuild
 * cannot pass for a fast check.
 */
#include <array>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchRenderer.h"
#include "Tovin/Renderer/DescriptorSetManager.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/VulkanShader.h"

using namespace Tovin;

namespace {

constexpr uint32_t InputCount = 12;

// The cheapest possible check of twelve bound inputs: each current pointer against the one recorded.
void UnchangedInputs_Baseline(benchmark::State& state)
{
    std::vector<int> objects(InputCount);
    std::array<const int*, InputCount> current {}, recorded {};
    for (uint32_t i = 0; i < InputCount; i++)
        current[i] = recorded[i] = &objects[i];
    for (auto _ : state) {
        // Exposing both arrays here, with ClobberMemory at the end, makes the compiler assume they
        // may have changed, so it has to repeat the comparison in each iteration.
        benchmark::DoNotOptimize(current.data());
        benchmark::DoNotOptimize(recorded.data());
        bool changed = false;
        // There is no early exit, so all twelve pairs are compared.
        for (uint32_t i = 0; i < InputCount; i++)
            changed |= current[i] != recorded[i];
        benchmark::DoNotOptimize(changed);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(UnchangedInputs_Baseline)->Name("UnchangedInputs/Baseline");

// A pass's set 1 with twelve sampled images, baked once; each update finds nothing changed.
void UnchangedInputs_InvalidateAndUpdate(benchmark::State& state)
{
    Bench::RendererSession session;
    Renderer::BeginInlineSubmission();
    {
        // The inner block makes the manager, images, shader and this scope go away before
        // EndInlineSubmission is called.
        RenderCommandScope renderThread;
        Ref<VulkanShader> shader = Ref<VulkanShader>::Create("TwelveInputs", "Bench/TwelveInputs.glsl");
        ShaderReflectionData& data = shader->GetReflectionData();
        // The reflection data is filled in by hand. The inputs sit in set 1, so two entries are
        // needed and set 0 stays empty. CreateBindingLayouts has to come after this.
        data.ShaderDescriptorSets.resize(2);
        for (uint32_t i = 0; i < InputCount; i++) {
            ShaderImageInfo image;
            image.Name = "u_Input" + std::to_string(i);
            image.ArraySize = 1;
            image.Dimension = 2;
            image.ShaderStage = 0x10;
            data.ShaderDescriptorSets[1].SeparateTextures[i] = image;
        }
        shader->CreateBindingLayouts();

        DescriptorSetManager manager({ shader, "Bench", 1, 3, true });
        std::vector<Ref<Image2D>> images;
        for (uint32_t i = 0; i < InputCount; i++) {
            ImageSpecification specification;
            specification.Width = 4;
            specification.Height = 4;
            specification.Format = ImageFormat::RGBA;
            specification.DebugName = "Input";
            Ref<Image2D> image = Ref<Image2D>::Create(specification);
            image->Invalidate();
            // The name must match the one put in the reflection data above.
            manager.SetInput("u_Input" + std::to_string(i), image);
            images.push_back(image);
        }
        manager.Bake();
        // A plain pointer kept only for the identity check after the loop.
        rhi::IBindingSet* baked = manager.GetBindingSets(0)[1];
        for (auto _ : state)
            manager.InvalidateAndUpdate();
        if (manager.GetBindingSets(0)[1] != baked)
            state.SkipWithError("an unchanged input rebuilt the binding sets");
    }
    Renderer::EndInlineSubmission();
    state.SetLabel("limit=3");
}
BENCHMARK(UnchangedInputs_InvalidateAndUpdate)->Name("UnchangedInputs/InvalidateAndUpdate");

} // namespace
