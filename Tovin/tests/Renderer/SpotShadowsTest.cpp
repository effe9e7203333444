#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/SceneRenderer/FrameData.h"
#include "Tovin/Renderer/SceneRenderer/SpotShadows.h"

using namespace Tovin;

namespace {

// A camera at the origin looking down -z, 60 degrees, square.
SpotShadowView TestCamera()
{
    SpotShadowView camera;
    camera.View = glm::lookAtRH(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    camera.Projection = glm::perspectiveRH_ZO(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
    camera.Frustum = ExtractFrustumPlanes(camera.Projection * camera.View);
    return camera;
}

// A spot light on the camera axis at that distance, its cone opening away from the camera.
SpotLightRecord SpotAt(float distance)
{
    SpotLightRecord light;
    light.Position = {0.0f, 0.0f, -distance};
    light.Direction = {0.0f, 0.0f, 1.0f};
    light.Range = 5.0f;
    light.Angle = 60.0f;
    light.ShadowAtlasScale = 0.5f; // as the scene hands it over
    return light;
}

bool IsFiniteMatrix(const glm::mat4& m)
{
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            if (!std::isfinite(m[c][r]))
                return false;
    return true;
}

} // namespace

TEST(SpotShadowsTest, AtlasPackingGivesTilesByScoreAndShrinksThemWhenFull)
{
    constexpr uint32_t Atlas = 4096;
    struct Tile {
        float X, Y, Scale;
    };
    struct Case {
        const char* Name;
        std::vector<float> Scores;
        std::vector<Tile> Tiles;
    } cases[] = {
        {"one at 0.5", {0.5f}, {{0.0f, 0.0f, 0.5f}}},
        {"sizes by score", {0.3f, 0.2f, 0.05f}, {{0.0f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.25f}, {0.75f, 0.0f, 0.125f}}},
        // Only four half tiles exist: two failed passes lower the scores to 0.14, quarter tiles.
        {"five at 0.5",
         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
         {{0.0f, 0.0f, 0.25f}, {0.25f, 0.0f, 0.25f}, {0.0f, 0.25f, 0.25f}, {0.25f, 0.25f, 0.25f}, {0.5f, 0.0f, 0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<SpotLightRecord> lights(c.Scores.size());
        std::vector<SpotShadowCandidate> candidates(c.Scores.size());
        for (uint32_t i = 0; i < candidates.size(); i++) {
            candidates[i].LightIndex = i;
            candidates[i].Score = c.Scores[i];
        }
        PackSpotShadowAtlas(lights.data(), candidates, Atlas);
        for (uint32_t i = 0; i < lights.size(); i++) {
            EXPECT_EQ(lights[i].ShadowIndex, int32_t(i));
            EXPECT_EQ(lights[i].ShadowAtlasOffset, glm::vec2(c.Tiles[i].X, c.Tiles[i].Y)) << i;
            EXPECT_EQ(lights[i].ShadowAtlasScale, c.Tiles[i].Scale) << i;
            EXPECT_EQ(candidates[i].TileX, uint32_t(c.Tiles[i].X * Atlas));
            EXPECT_EQ(candidates[i].TileSize, uint32_t(c.Tiles[i].Scale * Atlas));
        }
    }
}

TEST(SpotShadowsTest, SelectionKeepsTheSixteenBestCandidatesOnly)
{
    const SpotShadowView camera = TestCamera();
    std::vector<SpotLightRecord> lights;
    for (int i = 0; i < 17; i++)
        lights.push_back(SpotAt(6.0f + 3.0f * float(i))); // farther is smaller on screen
    SpotLightRecord notCandidate = SpotAt(6.0f);
    notCandidate.ShadowCandidate = 0;
    lights.push_back(notCandidate);
    SpotLightRecord behind = SpotAt(-20.0f);
    lights.push_back(behind);

    std::vector<SpotShadowCandidate> candidates;
    SpotShadowBlock matrices{};
    uint32_t lines = 0;
    SelectSpotShadows(lights.data(), uint32_t(lights.size()), camera, 4096, candidates, matrices,
                      [&](const glm::vec3&, const glm::vec3&, const glm::vec4&) { lines++; });

    ASSERT_EQ(candidates.size(), 16u);
    EXPECT_EQ(lines, 16u * 12u);
    std::set<int32_t> slots;
    for (uint32_t i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(candidates[i].LightIndex, i); // best (nearest) first
        EXPECT_GT(candidates[i].Score, 0.0f);
        // Every kept light got a tile: the scores shrink until all sixteen fit.
        EXPECT_GE(lights[i].ShadowIndex, 0);
        EXPECT_LT(lights[i].ShadowAtlasScale, 1.0f);
        slots.insert(lights[i].ShadowIndex);
        EXPECT_TRUE(IsFiniteMatrix(matrices.ViewProjection[i]));
    }
    EXPECT_EQ(slots.size(), 16u);
    for (size_t i : {size_t(16), size_t(17), size_t(18)}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lights[i].ShadowIndex, -1);
        EXPECT_EQ(lights[i].ShadowAtlasOffset, glm::vec2(0.0f));
        EXPECT_EQ(lights[i].ShadowAtlasScale, 1.0f);
    }
}

TEST(SpotShadowsTest, CoverageAndScoreEdges)
{
    const SpotShadowView camera = TestCamera();
    // The camera inside the sphere: everything; a sphere behind the camera: nothing.
    EXPECT_EQ(ProjectedSphereCoverage({0.0f, 0.0f, -1.0f}, 2.0f, camera.View, camera.Projection), 1.0f);
    EXPECT_EQ(ProjectedSphereCoverage({0.0f, 0.0f, 5.0f}, 1.0f, camera.View, camera.Projection), 0.0f);
    const float nearer = ProjectedSphereCoverage({0.0f, 0.0f, -5.0f}, 1.0f, camera.View, camera.Projection);
    const float farther = ProjectedSphereCoverage({0.0f, 0.0f, -20.0f}, 1.0f, camera.View, camera.Projection);
    EXPECT_GT(nearer, farther);
    EXPECT_GT(farther, 0.0f);
    EXPECT_LE(nearer, 1.0f);

    // A light whose cone lies outside the view scores 0.
    SpotLightRecord aside = SpotAt(10.0f);
    aside.Position.x = 200.0f;
    EXPECT_EQ(SpotShadowScore(aside, camera), 0.0f);
}

TEST(SpotShadowsTest, LightsPointingAlongTheUpAxisGetFiniteMatrices)
{
    // The sample's spot points along +y, the look-at's up axis.
    for (const glm::vec3& direction : {glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f)}) {
        SpotLightRecord light = SpotAt(10.0f);
        light.Direction = direction;
        const glm::mat4 viewProjection = SpotShadowProjection(light) * SpotShadowLightView(light);
        EXPECT_TRUE(IsFiniteMatrix(viewProjection));
        // The cone's axis maps to the centre of the shadow map.
        const glm::vec4 axisPoint = viewProjection * glm::vec4(light.Position - direction * 2.0f, 1.0f);
        EXPECT_NEAR(axisPoint.x / axisPoint.w, 0.0f, 1e-5f);
        EXPECT_NEAR(axisPoint.y / axisPoint.w, 0.0f, 1e-5f);
        EXPECT_GT(axisPoint.z / axisPoint.w, 0.0f);
        EXPECT_LT(axisPoint.z / axisPoint.w, 1.0f);
    }
}

// The frame data keeps the last selection: a frame with the last one's spot lights, camera and atlas gets it
// without scoring again (from its results still in the blocks, or copied back after a Reset), and any of them
// changed, it is made anew. Each frame must select as fresh frame data over the same input does.
TEST(SpotShadowsTest, AFrameLikeTheLastSelectsAsFreshFrameData)
{
    for (const bool reset : { true, false }) {
        SCOPED_TRACE(reset ? "reset between frames" : "frames one after another");
        struct Input {
            SceneLights Lights;
            FrameCameraData Camera;
            uint32_t Atlas = 4096;
        };
        Input input;
        input.Lights.SpotLights = {SpotAt(8.0f), SpotAt(20.0f), SpotAt(45.0f)};
        input.Camera.View = TestCamera().View;
        input.Camera.Projection = TestCamera().Projection;
        const std::pair<const char*, std::function<void(Input&)>> frames[] = {
            {"the first", [](Input&) {}},
            {"the same again", [](Input&) {}},
            {"a light moved nearer", [](Input& in) { in.Lights.SpotLights[2].Position.z = -10.0f; }},
            {"the camera turned",
             [](Input& in) { in.Camera.View = glm::rotate(in.Camera.View, 0.3f, glm::vec3(0.0f, 1.0f, 0.0f)); }},
            {"the atlas halved", [](Input& in) { in.Atlas = 2048; }},
            {"a light fewer", [](Input& in) { in.Lights.SpotLights.pop_back(); }},
            {"the same once more", [](Input&) {}},
        };
        SceneFrameData kept;
        for (const auto& [name, change] : frames) {
            SCOPED_TRACE(name);
            change(input);
            if (reset)
                kept.Reset();
            kept.SetCamera(input.Camera);
            kept.SetLights(input.Lights, input.Atlas);
            SceneFrameData fresh;
            fresh.SetCamera(input.Camera);
            fresh.SetLights(input.Lights, input.Atlas);
            ASSERT_EQ(kept.SpotLights->LightCount, fresh.SpotLights->LightCount);
            EXPECT_EQ(std::memcmp(kept.SpotLights->Lights, fresh.SpotLights->Lights,
                                  fresh.SpotLights->LightCount * sizeof(SpotLightRecord)),
                      0);
            ASSERT_EQ(kept.SpotCandidates.size(), fresh.SpotCandidates.size());
            ASSERT_FALSE(fresh.SpotCandidates.empty());
            for (size_t i = 0; i < fresh.SpotCandidates.size(); i++) {
                const SpotShadowCandidate &a = kept.SpotCandidates[i], &b = fresh.SpotCandidates[i];
                EXPECT_EQ(a.LightIndex, b.LightIndex) << i;
                EXPECT_EQ(a.Score, b.Score) << i;
                EXPECT_EQ(glm::uvec3(a.TileX, a.TileY, a.TileSize), glm::uvec3(b.TileX, b.TileY, b.TileSize)) << i;
                EXPECT_EQ(kept.SpotShadows->ViewProjection[i], fresh.SpotShadows->ViewProjection[i]) << i;
            }
        }
    }
}
