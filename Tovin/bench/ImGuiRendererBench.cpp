/*
 * Measures the cost of copying the vertices and indices of ImGui draw lists, once with plain
 * memcpy and once through ImGuiRenderer::UpdateGeometry. Both benchmarks build the same
 * BenchDrawData before their timed loop, so they handle equal amounts of data and the making of
 * the lists is not counted. The baseline writes into two vectors sized up front, while the other
 * passes an open command list and makes one untimed call first.
 */
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "BenchRenderer.h"
#include "Tovin/ImGui/ImGuiRenderer.h"

using namespace Tovin;

namespace {

constexpr int ListCount = 10;
constexpr int VerticesPerList = 10000;
constexpr int IndicesPerList = 15000;

// Draw data of ten lists, each of 10,000 vertices and 15,000 indices, made without a context.
struct BenchDrawData {
    std::vector<std::unique_ptr<ImDrawList>> Lists;
    // Raw views of Lists in the same order, because ImDrawData wants plain pointers; Lists keeps
    // the ownership.
    std::vector<ImDrawList*> Pointers;
    ImDrawData Data;

    BenchDrawData()
    {
        for (int n = 0; n < ListCount; n++) {
            auto list = std::make_unique<ImDrawList>(nullptr);
            list->VtxBuffer.resize(VerticesPerList);
            list->IdxBuffer.resize(IndicesPerList);
            for (int i = 0; i < VerticesPerList; i++)
                list->VtxBuffer[i] = { ImVec2(float(i), float(n)), ImVec2(0.5f, 0.5f), IM_COL32(255, 255, 255, 255) };
            // The modulo keeps every index inside its own list: 9,999 names the last vertex,
            // 10,000 wraps to 0 and the final 14,999 gives 4,999.
            for (int i = 0; i < IndicesPerList; i++)
                list->IdxBuffer[i] = ImDrawIdx(i % VerticesPerList);
            Pointers.push_back(list.get());
            Lists.push_back(std::move(list));
        }
        Data.Valid = true;
        Data.CmdListsCount = ListCount;
        Data.TotalVtxCount = ListCount * VerticesPerList;
        Data.TotalIdxCount = ListCount * IndicesPerList;
        // Taken only after the loop, since a push_back can reallocate Pointers and leave an
        // earlier data() dangling.
        Data.CmdLists = Pointers.data();
        Data.DisplaySize = ImVec2(1280.0f, 720.0f);
        Data.FramebufferScale = ImVec2(1.0f, 1.0f);
    }
};

// The lists' vertices and indices copied one after the other into two arrays.
void ImGuiGeometry_Baseline(benchmark::State& state)
{
    BenchDrawData drawData;
    std::vector<uint8_t> vertices(size_t(drawData.Data.TotalVtxCount) * sizeof(ImDrawVert));
    std::vector<uint8_t> indices(size_t(drawData.Data.TotalIdxCount) * sizeof(ImDrawIdx));
    for (auto _ : state) {
        // Both offsets count bytes and restart at zero, so each pass overwrites the same storage
        // and allocates nothing.
        size_t vertexOffset = 0, indexOffset = 0;
        for (const ImDrawList* list : drawData.Pointers) {
            const size_t vertexBytes = size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert);
            const size_t indexBytes = size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx);
            std::memcpy(vertices.data() + vertexOffset, list->VtxBuffer.Data, vertexBytes);
            std::memcpy(indices.data() + indexOffset, list->IdxBuffer.Data, indexBytes);
            vertexOffset += vertexBytes;
            indexOffset += indexBytes;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ImGuiGeometry_Baseline)->Name("ImGuiGeometry/Baseline")->Unit(benchmark::kMicrosecond);

// The same draw data into the renderer's geometry buffers on the null device, once they have grown to it.
void ImGuiGeometry_UpdateGeometry(benchmark::State& state)
{
    // Declared first and therefore destroyed last, after the renderer and the command list.
    Bench::RendererSession session;
    BenchDrawData drawData;
    ImGuiRenderer renderer;
    rhi::CommandListHandle list = Renderer::GetDevice()->createCommandList();
    list->open();
    if (!renderer.UpdateGeometry(*list, &drawData.Data)) {
        state.SkipWithError("the geometry buffers were not made");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.UpdateGeometry(*list, &drawData.Data));
    list->close();
    state.SetLabel("limit=3");
}
BENCHMARK(ImGuiGeometry_UpdateGeometry)->Name("ImGuiGeometry/UpdateGeometry")->Unit(benchmark::kMicrosecond);

} // namespace
