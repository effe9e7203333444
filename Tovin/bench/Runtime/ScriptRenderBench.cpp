#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "../BenchRenderer.h"
#include "BenchRuntime.h"
#include "Brenn/Type.h"
#include "Brenn/TypeCode.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/Calls/PixelBytes.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;

namespace {

constexpr int32_t kCalls = 1000;
constexpr uint32_t kSide = 256;

// The renderer on the null device, a scene with a point light among 1,000 entities, the active scene
// renderer and a 256 x 256 texture, with the managed loops of Bench.RenderLoops over them; made by the
// first benchmark that needs them and kept until the process ends.
struct RenderLoops {
    using Loop = float (*)(int32_t);
    Bench::RendererSession* Session = nullptr;
    Ref<Scene> TheScene;
    Ref<SceneRenderer> Renderer;
    Ref<Texture2D> Texture;
    UUID Light = 0;
    std::vector<glm::vec4> Pixels;
    Loop LightSet = nullptr, DebugLine = nullptr, TextureSetData = nullptr;
    Loop LightSetEmpty = nullptr; // LightSet's loop over the empty call of the setter's shape

    static RenderLoops* Get(benchmark::State& state)
    {
        static RenderLoops* s_Loops = [] {
            auto* loops = new RenderLoops;
            loops->Start();
            return loops;
        }();
        if (!s_Loops->LightSet || !s_Loops->LightSetEmpty || !s_Loops->DebugLine || !s_Loops->TextureSetData) {
            const std::string& error = Bench::StartScriptRuntime();
            state.SkipWithError(error.empty() ? "Bench.RenderLoops gave no loops" : error.c_str());
            return nullptr;
        }
        return s_Loops;
    }

    void Start()
    {
        if (!Bench::StartScriptRuntime().empty())
            return;
        Session = new Bench::RendererSession();
        Bench::UseRuntimeAssets();
        TheScene = Ref<Scene>::Create("Bench");
        for (int i = 0; i < 1000; i++)
            TheScene->CreateEntity("Filler");
        Entity lamp = TheScene->CreateEntity("Lamp");
        lamp.AddComponent<PointLightComponent>();
        Light = lamp.GetUUID();
        // A render size of its own: there is no window.
        SceneRendererSpecification rendererSpecification;
        rendererSpecification.ViewportWidth = 320;
        rendererSpecification.ViewportHeight = 180;
        rendererSpecification.ShadowResolution = 1;
        Renderer = Ref<SceneRenderer>::Create(nullptr, rendererSpecification);
        ContextScope context(*this);
        TextureSpecification specification;
        specification.Width = kSide;
        specification.Height = kSide;
        Texture = Ref<Texture2D>::Create(specification);
        const AssetHandle texture = AssetManager::AddMemoryOnlyAsset(Texture);
        for (uint32_t i = 0; i < kSide * kSide; i++)
            Pixels.emplace_back(float(i % kSide) / 255.0f, float(i / kSide) / 255.0f, 0.5f, 1.0f);

        Brenn::Type* type = Bench::FindType("Bench.RenderLoops");
        if (!type)
            return;
        const uint64_t light = Light, handle = texture;
        const void* arguments[] = {&light, &handle};
        const int32_t codes[] = {int32_t(Brenn::TypeCode::UInt64), int32_t(Brenn::TypeCode::UInt64)};
        type->InvokeStaticMethodRaw("Setup", arguments, codes, 2, nullptr);
        LightSet = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.RenderLoops", "LightSetPointer"));
        LightSetEmpty = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.RenderLoops", "LightSetEmptyPointer"));
        DebugLine = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.RenderLoops", "DebugLinePointer"));
        TextureSetData = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.RenderLoops", "TextureSetDataPointer"));
        // Each loop runs its optimised code before the first timing.
        for (int round = 0; round < 3 && LightSet && LightSetEmpty && DebugLine && TextureSetData; round++) {
            for (int call = 0; call < 100; call++) {
                benchmark::DoNotOptimize(LightSet(kCalls));
                benchmark::DoNotOptimize(LightSetEmpty(kCalls));
                benchmark::DoNotOptimize(DebugLine(kCalls));
                Renderer->GetDebugRenderer().ClearRenderQueue();
            }
            for (int call = 0; call < 5; call++) {
                benchmark::DoNotOptimize(TextureSetData(1));
                RunRenderCommands();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }

    // The scripts' scene and scene renderer are these loops' for one run; the other benchmarks of the
    // program keep theirs.
    struct ContextScope {
        explicit ContextScope(const RenderLoops& loops)
            : Scene(loops.TheScene), Renderer(ScriptEngine::GetInstance().GetSceneRenderer())
        {
            ScriptEngine::GetMutable().SetSceneRenderer(loops.Renderer);
        }
        ~ContextScope() { ScriptEngine::GetMutable().SetSceneRenderer(Renderer); }
        Bench::SceneContextScope Scene;
        Ref<SceneRenderer> Renderer;
    };

    // The uploads and mip generations a fill queued, run on the null device.
    static void RunRenderCommands()
    {
        RenderCommandScope scope;
        Renderer::GetRenderCommandQueue().Execute();
    }
};

} // namespace

static void ScriptLightSet_Baseline(benchmark::State& state)
{
    RenderLoops* loops = RenderLoops::Get(state);
    if (!loops)
        return;
    Scene& scene = *loops->TheScene;
    for (auto _ : state) {
        for (int32_t i = 0; i < kCalls; i++) {
            UUID id = loops->Light;
            benchmark::DoNotOptimize(id);
            Entity entity = scene.TryGetEntityWithUUID(id);
            if (entity.IsValid())
                if (auto* light = entity.TryGetComponent<PointLightComponent>())
                    light->Intensity = float(i);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(ScriptLightSet_Baseline)->Name("ScriptLightSet/Baseline");

// One managed loop of the render loops per iteration, in their scene and scene renderer.
static void RunLightLoop(benchmark::State& state, RenderLoops::Loop RenderLoops::*loop)
{
    RenderLoops* loops = RenderLoops::Get(state);
    if (!loops)
        return;
    RenderLoops::ContextScope context(*loops);
    for (auto _ : state)
        benchmark::DoNotOptimize((loops->*loop)(kCalls));
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// The C# loop over an empty call of the setter's shape: the transition the subject pays, without the engine.
static void ScriptLightSet_EmptyCall(benchmark::State& state) { RunLightLoop(state, &RenderLoops::LightSetEmpty); }
BENCHMARK(ScriptLightSet_EmptyCall)->Name("ScriptLightSet/Baseline.EmptyCall");

// A C# loop of PointLightComponent.Intensity writes through the generated body.
static void ScriptLightSet_Subject(benchmark::State& state)
{
    state.SetLabel("limit.EmptyCall=1.5");
    RunLightLoop(state, &RenderLoops::LightSet);
}
BENCHMARK(ScriptLightSet_Subject)->Name("ScriptLightSet/Subject");

// Both sides empty the queue after their 1,000 lines.
static void ScriptDebugLine_Baseline(benchmark::State& state)
{
    RenderLoops* loops = RenderLoops::Get(state);
    if (!loops)
        return;
    DebugRenderer& debug = loops->Renderer->GetDebugRenderer();
    const glm::vec4 color(1.0f);
    for (auto _ : state) {
        for (int32_t i = 0; i < kCalls; i++)
            debug.DrawLine({float(i), 0.0f, 0.0f}, {float(i), 1.0f, 0.0f}, color, false);
        debug.ClearRenderQueue();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(ScriptDebugLine_Baseline)->Name("ScriptDebugLine/Baseline");

static void ScriptDebugLine_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.5");
    RenderLoops* loops = RenderLoops::Get(state);
    if (!loops)
        return;
    RenderLoops::ContextScope context(*loops);
    DebugRenderer& debug = loops->Renderer->GetDebugRenderer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(loops->DebugLine(kCalls));
        debug.ClearRenderQueue();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(ScriptDebugLine_Subject)->Name("ScriptDebugLine/Subject");

// The conversion loop and the upload, then the queued upload and mips run on the null device (both sides).
static void ScriptTextureSetData_Baseline(benchmark::State& state)
{
    RenderLoops* loops = RenderLoops::Get(state);
    if (!loops)
        return;
    Texture2D& texture = *loops->Texture;
    for (auto _ : state) {
        texture.BeginPixelWrite();
        PixelsToRGBA8(loops->Pixels.data(), loops->Pixels.size(), texture.GetPixelBuffer().As<uint8_t>());
        texture.EndPixelWrite();
        RenderLoops::RunRenderCommands();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide * kSide));
}
BENCHMARK(ScriptTextureSetData_Baseline)->Name("ScriptTextureSetData/Baseline");

static void ScriptTextureSetData_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.2");
    RenderLoops* loops = RenderLoops::Get(state);
    if (!loops)
        return;
    RenderLoops::ContextScope context(*loops);
    for (auto _ : state) {
        benchmark::DoNotOptimize(loops->TextureSetData(1));
        RenderLoops::RunRenderCommands();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide * kSide));
}
BENCHMARK(ScriptTextureSetData_Subject)->Name("ScriptTextureSetData/Subject");
