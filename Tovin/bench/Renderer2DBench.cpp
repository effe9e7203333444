#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "BenchRenderer.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Renderer/Utf8.h"

using namespace Tovin;

namespace {

constexpr int QuadCount = 100000;

// One transform per quad, spread over a grid 100 wide.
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

// The vertices of the same quads written by hand into one array.
void Renderer2DQuads_Baseline(benchmark::State& state)
{
    const std::vector<glm::mat4> transforms = QuadTransforms();
    const glm::vec4 corners[4] = { { -0.5f, -0.5f, 0.0f, 1.0f }, { -0.5f, 0.5f, 0.0f, 1.0f }, { 0.5f, 0.5f, 0.0f, 1.0f },
                                   { 0.5f, -0.5f, 0.0f, 1.0f } };
    const glm::vec2 uvs[4] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } };
    std::vector<QuadVertex> vertices(size_t(QuadCount) * 4);
    for (auto _ : state) {
        for (int q = 0; q < QuadCount; q++)
            for (int i = 0; i < 4; i++)
                vertices[size_t(q) * 4 + i] = { glm::vec3(transforms[q] * corners[i]), glm::vec4(1.0f), uvs[i], 0.0f, 1.0f };
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Renderer2DQuads_Baseline)->Name("Renderer2DQuads/Baseline")->Unit(benchmark::kMicrosecond);

// 100,000 solid quads staged in one scene (its upload and draws, made between the timed parts, not counted).
void Renderer2DQuads_DrawQuad(benchmark::State& state)
{
    QuadScene scene;
    for (auto _ : state) {
        scene.Renderer->ResetStats();
        scene.Renderer->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f));
        for (const glm::mat4& transform : scene.Transforms)
            scene.Renderer->DrawQuad(transform, glm::vec4(1.0f));
        state.PauseTiming();
        scene.Renderer->EndScene();
        scene.RunCommands();
        state.ResumeTiming();
    }
    if (scene.Renderer->GetStatistics().QuadCount != uint32_t(QuadCount))
        state.SkipWithError("the quads were not counted");
    state.SetLabel("limit=1.5");
}
BENCHMARK(Renderer2DQuads_DrawQuad)->Name("Renderer2DQuads/DrawQuad")->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

constexpr const char* BenchFontFile = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf";

// The font cache under a scratch resource root for one benchmark run; no device, so no atlas texture.
struct FontCacheSession {
    std::filesystem::path Root = std::filesystem::temp_directory_path() / ("tovin-font-bench-" + std::to_string(::getpid()));
    std::filesystem::path PreviousRoot = Renderer::GetConfig().ResourceRoot;
    Buffer FontBytes = FileSystem::ReadBytes(BenchFontFile);

    FontCacheSession() { Renderer::GetConfig().ResourceRoot = Root; }
    ~FontCacheSession()
    {
        Renderer::GetConfig().ResourceRoot = PreviousRoot;
        FontBytes.Release();
        std::error_code error;
        std::filesystem::remove_all(Root, error);
    }
    Ref<Font> Load() { return Font::FontFromMemory("BenchFont", Buffer::Copy(FontBytes.Data, FontBytes.Size)); }
};

// A font made with its distance field generated (the cache file removed before each construction).
void FontAtlas_Baseline(benchmark::State& state)
{
    FontCacheSession session;
    if (!session.FontBytes.Data) {
        state.SkipWithError("no font file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code error;
        std::filesystem::remove(Font::GetCachePath("BenchFont", Font::AtlasGlyphSize), error);
        state.ResumeTiming();
        benchmark::DoNotOptimize(session.Load().Raw());
    }
}
BENCHMARK(FontAtlas_Baseline)->Name("FontAtlas/Baseline")->Unit(benchmark::kMillisecond);

// The same font on a cache hit: its layout made again, its distances read from the cache file.
void FontAtlas_CacheHit(benchmark::State& state)
{
    FontCacheSession session;
    if (!session.FontBytes.Data) {
        state.SkipWithError("no font file");
        return;
    }
    session.Load();
    for (auto _ : state)
        benchmark::DoNotOptimize(session.Load().Raw());
    state.SetLabel("limit=0.2");
}
BENCHMARK(FontAtlas_CacheHit)->Name("FontAtlas/CacheHit")->Unit(benchmark::kMillisecond);

} // namespace

namespace {

constexpr size_t TextLength = 10000;

// 10,000 code points of prose, some of them two-byte sequences, drawn in lines wrapped at 40 em.
std::string BenchText()
{
    const std::string sentence =
        "The quick brown fox jumps over the lazy dog, caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9. ";
    std::string text;
    std::u32string decoded;
    while (true) {
        DecodeUtf8(text + sentence, decoded);
        if (decoded.size() > TextLength)
            break;
        text += sentence;
    }
    for (size_t i = 0; decoded.size() < TextLength; i++) {
        text += sentence[i];
        DecodeUtf8(text, decoded);
    }
    return text;
}
constexpr float WrapWidth = 40.0f;

// A 2D renderer on the null device and the bench font, its atlas made once.
struct TextScene {
    Bench::RendererSession Session;
    FontCacheSession Fonts;
    Ref<Font> TextFont = Fonts.FontBytes.Data ? Fonts.Load() : nullptr;
    Ref<Renderer2D> Renderer = Ref<Renderer2D>::Create();
    std::string Text = BenchText();
};

// The text converted to UTF-32 and each character's glyph looked up.
void Renderer2DText_Baseline(benchmark::State& state)
{
    TextScene scene;
    if (!scene.TextFont) {
        state.SkipWithError("no font file");
        return;
    }
    const FontGlyphSet& glyphs = scene.TextFont->GetGlyphSet();
    for (auto _ : state) {
        std::u32string utf32;
        DecodeUtf8(scene.Text, utf32);
        size_t found = 0;
        for (char32_t c : utf32)
            found += glyphs.Find(uint32_t(c)) != nullptr;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(Renderer2DText_Baseline)->Name("Renderer2DText/Baseline")->Unit(benchmark::kMicrosecond);

// The same text drawn in one scene (its upload and draws, made between the timed parts, not counted).
void Renderer2DText_DrawString(benchmark::State& state)
{
    TextScene scene;
    if (!scene.TextFont) {
        state.SkipWithError("no font file");
        return;
    }
    for (auto _ : state) {
        scene.Renderer->ResetStats();
        scene.Renderer->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f));
        scene.Renderer->DrawString(scene.Text, scene.TextFont, glm::mat4(1.0f), WrapWidth);
        state.PauseTiming();
        scene.Renderer->EndScene();
        {
            RenderCommandScope scope;
            Renderer::GetRenderCommandQueue().Execute();
        }
        state.ResumeTiming();
    }
    // Each line break takes the place of one space.
    if (scene.Renderer->GetStatistics().QuadCount < uint32_t(TextLength * 9 / 10))
        state.SkipWithError("the glyphs were not drawn");
    state.SetLabel("limit=4");
}
BENCHMARK(Renderer2DText_DrawString)->Name("Renderer2DText/DrawString")->Unit(benchmark::kMicrosecond);

} // namespace
