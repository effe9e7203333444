#include <array>
#include <cstdint>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "Support/NullRenderer.h"
#include "Support/SceneRendererFixtures.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/SceneRenderer/SMAATables.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {
namespace {

using namespace SMAATables;

// The four edges a search reads at once, blended as the search's bilinear read at (-0.25, -0.125) blends them:
// [0] the upper left, [1] the upper, [2] the left neighbour's, [3] the pixel's own.
float Blend(const std::array<int, 4>& e)
{
    const float upper = float(e[0]) + (float(e[1]) - float(e[0])) * 0.75f;
    const float lower = float(e[2]) + (float(e[3]) - float(e[2])) * 0.75f;
    return upper + (lower - upper) * 0.875f;
}

// How far the last step of a search to the left (or right) reaches: one pixel while the run's own top edge goes
// on, two when the next one does too and no crossing edge stops it.
int DeltaLeft(const std::array<int, 4>& left, const std::array<int, 4>& top)
{
    int d = top[3] == 1 ? 1 : 0;
    if (d == 1 && top[2] == 1 && left[1] != 1 && left[3] != 1)
        d++;
    return d;
}

int DeltaRight(const std::array<int, 4>& left, const std::array<int, 4>& top)
{
    int d = top[3] == 1 && left[1] != 1 && left[3] != 1 ? 1 : 0;
    if (d == 1 && top[2] == 1 && left[0] != 1 && left[2] != 1)
        d++;
    return d;
}

// The search table is the whole of its generator's output: for every pair of blended left edges (red) and top
// edges (green), in 32nds, the left delta at column 32 x red and the right delta 33 columns further, times 127;
// the 66 x 33 image is packed to rows 32 down to 17 (the rest is zero) and 64 columns.
TEST(SMAATablesTest, SearchTableHoldsTheLastStepOfEveryEdgeCombination)
{
    std::map<int, std::array<int, 4>> edgesOf; // blend in 32nds -> the four edges
    for (int bits = 0; bits < 16; bits++) {
        const std::array<int, 4> e { bits & 1, (bits >> 1) & 1, (bits >> 2) & 1, (bits >> 3) & 1 };
        edgesOf[int(Blend(e) * 32.0f)] = e;
    }
    ASSERT_EQ(edgesOf.size(), 16u);
    uint8_t full[33][66] = {};
    for (const auto& [red, left] : edgesOf)
        for (const auto& [green, top] : edgesOf) {
            full[green][red] = uint8_t(127 * DeltaLeft(left, top));
            full[green][red + 33] = uint8_t(127 * DeltaRight(left, top));
        }
    for (uint32_t row = 0; row < SearchHeight; row++)
        for (uint32_t column = 0; column < SearchWidth; column++)
            EXPECT_EQ(Search[row * SearchWidth + column], full[32 - row][column]) << column << "," << row;
}

// The area table at subpixel offset 0 (its first 80 rows): each orthogonal pattern (the crossing edges at both
// ends of a run) is a 16 x 16 square indexed by the square roots of the distances to the run's ends (left
// across, right down), holding the areas (x 255) the revectorised line covers below (red) and above (green) the
// edge. A few are worked out by hand; patterns without a line (none or both crossing edges at each end) are zero,
// and the diagonal half holds five offsets of the seven.
TEST(SMAATablesTest, AreaTableHoldsTheCoverageOfKnownPatterns)
{
    auto at = [](uint32_t x, uint32_t y, uint32_t channel) { return Area[(y * AreaWidth + x) * 2 + channel]; };
    struct Case {
        const char* Pattern;
        uint32_t SquareX, SquareY, Left, Right;
        uint8_t Red, Green;
    };
    const Case cases[] = {
        // Crossing edge below the left end: the line from (0, -0.5) to the run's middle.
        { "L below, run of 1", 3, 0, 0, 0, 31, 0 }, // a triangle of 1/8
        { "L below, 1 to the right", 3, 0, 0, 1, 63, 0 }, // a trapezoid of 1/4
        { "L below, 4 to the right", 3, 0, 0, 2, 102, 0 }, // (0.5 + 0.3) / 2
        { "L below, 1 each way", 3, 0, 1, 1, 10, 0 }, // the last sliver before the middle
        { "L below, past the middle", 3, 0, 2, 1, 0, 0 },
        { "L above, 4 to the right", 1, 0, 0, 2, 0, 102 },
        { "Z, run of 1", 1, 3, 0, 0, 31, 31 }, // two triangles of 1/8 about the centre
        { "crossing both ways at the left end, below at the right: the Z line", 4, 3, 1, 2, 0, 63 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(at(c.SquareX * 16 + c.Left, c.SquareY * 16 + c.Right, 0), c.Red) << c.Pattern;
        EXPECT_EQ(at(c.SquareX * 16 + c.Left, c.SquareY * 16 + c.Right, 1), c.Green) << c.Pattern;
    }

    const uint32_t flatSquares[][2] = { { 0, 0 }, { 4, 0 }, { 0, 4 }, { 4, 4 } };
    for (const auto& square : flatSquares)
        for (uint32_t y = 0; y < 16; y++)
            for (uint32_t x = 0; x < 16; x++)
                for (uint32_t channel = 0; channel < 2; channel++)
                    ASSERT_EQ(at(square[0] * 16 + x, square[1] * 16 + y, channel), 0) << square[0] << "," << square[1];
    uint32_t diagonal = 0, unused = 0;
    for (uint32_t y = 0; y < AreaHeight; y++)
        for (uint32_t x = 80; x < AreaWidth; x++)
            (y < 400 ? diagonal : unused) += at(x, y, 0) + at(x, y, 1);
    EXPECT_GT(diagonal, 0u);
    EXPECT_EQ(unused, 0u);
}

// The scene renderer's "SMAA-AreaTex" and "SMAA-SearchTex" hold the tables, row for row.
TEST(SMAATablesTest, TheSceneRenderersTexturesHoldTheTables)
{
    NullRendererScope core;
    Ref<SceneRenderer> renderer = CreateReadySceneRenderer();
    const SceneRendererResources& r = renderer->GetResources();
    struct Table {
        const Ref<Texture2D>& Texture;
        const uint8_t* Bytes;
        uint32_t Width, Height, BytesPerTexel;
    };
    for (const Table& table : { Table { r.SMAAAreaTexture, Area, AreaWidth, AreaHeight, 2 },
                                Table { r.SMAASearchTexture, Search, SearchWidth, SearchHeight, 1 } }) {
        ASSERT_EQ(table.Texture->GetWidth(), table.Width);
        ASSERT_EQ(table.Texture->GetHeight(), table.Height);
        const std::vector<uint8_t> rows = ReadTextureLayer(Renderer::GetDevice(), table.Texture->GetTexture());
        ASSERT_EQ(rows.size() % table.Height, 0u);
        const size_t pitch = rows.size() / table.Height, row = size_t(table.Width) * table.BytesPerTexel;
        ASSERT_GE(pitch, row);
        for (uint32_t y = 0; y < table.Height; y++)
            ASSERT_EQ(std::memcmp(rows.data() + y * pitch, table.Bytes + y * row, row), 0) << table.Width << " x " << table.Height << ", row " << y;
    }
}

} // namespace
} // namespace Tovin::Testing
