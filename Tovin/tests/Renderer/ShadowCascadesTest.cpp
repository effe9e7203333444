/*
 * Checks the shadow cascade maths on the CPU, from the split fractions to the volumes that cull
 * casters. Most tests pass RuntimeCamera and RuntimeSettings to ComputeCascades, which fills a
 * CascadeRecords, and then read matrices, corners and planes back from its records. One test calls
 * BuildCasterVolume on a plain box instead, where the planes can be written down exactly. The last
 * holds the packed plane test against the scalar one over a grid of spheres.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Renderer/SceneRenderer/ShadowCascades.h"

using namespace Tovin;

namespace {

bool IsFinite(const glm::mat4& m)
{
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            if (!std::isfinite(m[c][r]))
                return false;
    return true;
}

// The runtime's camera: (0, 2, 10) looking at the origin, 45 degrees, 16:9, 0.1 to 1000.
CascadeInput RuntimeCamera(const glm::vec3& lightDirection)
{
    CascadeInput input;
    input.View = glm::lookAtRH(glm::vec3(0.0f, 2.0f, 10.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    input.CascadeProjection = glm::perspectiveRH_ZO(glm::radians(45.0f), 16.0f / 9.0f, 0.1f, 1000.0f);
    // Near and Far repeat the planes of the projection above and must change with it; the expected
    // split depths are worked out from them.
    input.Near = 0.1f;
    input.Far = 1000.0f;
    // Points from the scene towards the light, against the way the light travels; the zero vector
    // means there is no main light.
    input.LightDirection = lightDirection;
    input.ShadowMapSize = 4096;
    return input;
}

CascadeSettings RuntimeSettings() { return {0.92f, 5.0f, -5.0f, 0.0f}; }

} // namespace

TEST(ShadowCascadesTest, SplitsBlendLogarithmicAndUniformWithTheLastFixed)
{
    struct Case {
        float Lambda;
        // Fractions of the range from near to far. For lambda 0.92 the first blends the
        // logarithmic distance 1 with the uniform 250.075: 0.92 * 1 + 0.08 * 250.075 = 20.93, and
        // (20.93 - 0.1) / 999.9 = 0.021.
        std::array<float, 4> Splits;
        float Tolerance;
    } cases[] = {
        {0.92f, {0.021f, 0.049f, 0.152f, 0.3f}, 0.0015f},
        {0.0f, {0.25f, 0.5f, 0.75f, 0.3f}, 1e-6f},
    };
    for (const Case& c : cases) {
        const auto splits = CascadeSplits(0.1f, 1000.0f, c.Lambda);
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(splits[i], c.Splits[i], c.Tolerance) << "lambda " << c.Lambda << " cascade " << i;
    }

    // Lambda 0: the last cascade runs from 0.75 back to 0.3 and ends at the depth of 0.3.
    CascadeRecords cascades;
    CascadeSettings uniform = RuntimeSettings();
    uniform.SplitLambda = 0.0f;
    ComputeCascades(RuntimeCamera({0.558f, 0.789f, 0.259f}), uniform, cascades);
    // Split depths are view-space z, negative in front of the camera: cascade 3 ends at -300.07,
    // cascade 0 at -250.075.
    EXPECT_NEAR(cascades[3].SplitDepth, -(0.1f + 0.3f * 999.9f), 1e-2f);
    EXPECT_NEAR(cascades[0].SplitDepth, -(0.1f + 0.25f * 999.9f), 1e-2f);
}

TEST(ShadowCascadesTest, CascadesCoverTheirCornersOnWholeTexelsAndVolumesHoldThem)
{
    CascadeRecords cascades;
    const glm::vec3 light = glm::normalize(glm::vec3(0.558f, 0.789f, 0.259f));
    ComputeCascades(RuntimeCamera(light), RuntimeSettings(), cascades);
    for (uint32_t i = 0; i < 4; i++) {
        const CascadeRecord& cascade = cascades[i];
        SCOPED_TRACE(i);
        ASSERT_TRUE(IsFinite(cascade.ViewProjection));
        // The orthographic half-width is the rounded radius: a whole number of sixteenths.
        const float radius = 1.0f / glm::length(glm::vec3(cascade.ViewProjection[0][0], cascade.ViewProjection[1][0],
                                                          cascade.ViewProjection[2][0]));
        // The radius is read from the matrix's x row, [column][0]: a unit rotation row scaled by 1
        // / radius, whatever the light direction.
        EXPECT_NEAR(radius * 16.0f, std::round(radius * 16.0f), 2e-3f * radius * 16.0f);
        for (const glm::vec3& corner : cascade.Corners) {
            const glm::vec4 clip = cascade.ViewProjection * glm::vec4(corner, 1.0f);
            // An orthographic projection leaves w at 1, so x and y need no division.
            EXPECT_LE(std::abs(clip.x), 1.0f + 1e-3f);
            EXPECT_LE(std::abs(clip.y), 1.0f + 1e-3f);
            // The caster volume holds the whole sub-frustum.
            EXPECT_TRUE(cascade.CasterVolume.ContainsSphere(corner, 1e-3f * radius));
        }
        // A volume without planes keeps every sphere, so the corner checks above would pass on an
        // empty one.
        EXPECT_GT(cascade.CasterVolume.PlaneCount, 0u);
        EXPECT_LE(cascade.CasterVolume.PlaneCount, ShadowCasterVolume::MaxPlanes);
        // The world origin lands on a whole texel of the 4096 map.
        const glm::vec2 origin = glm::vec2(cascade.ViewProjection * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) * 2048.0f;
        // NDC times half the map counts texels from its centre. If the origin fell between texels,
        // shadow edges would shimmer as the camera moves.
        EXPECT_NEAR(origin.x, std::round(origin.x), 0.02f);
        EXPECT_NEAR(origin.y, std::round(origin.y), 0.02f);
    }
    // A caster between a cascade and the light is kept; one beyond the cascade on the far side is culled.
    const CascadeRecord& near = cascades[0];
    glm::vec3 centre(0.0f);
    for (const glm::vec3& corner : near.Corners)
        centre += corner / 8.0f;
    EXPECT_TRUE(near.CasterVolume.ContainsSphere(centre + light * 50.0f, 0.1f));
    EXPECT_FALSE(near.CasterVolume.ContainsSphere(centre - light * 500.0f, 0.1f));
}

TEST(ShadowCascadesTest, DegenerateLightDirectionsGiveFiniteCascades)
{
    // Normalising a zero vector, or a look-at along its own up axis, yields NaN, which would
    // spread through the matrices.
    for (const glm::vec3& light : {glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 0.0f, -1.0f)}) {
        CascadeRecords cascades;
        ComputeCascades(RuntimeCamera(light), RuntimeSettings(), cascades);
        for (const CascadeRecord& cascade : cascades) {
            EXPECT_TRUE(IsFinite(cascade.ViewProjection)) << light.z;
            EXPECT_TRUE(IsFinite(cascade.LightView)) << light.z;
            for (uint32_t p = 0; p < cascade.CasterVolume.PlaneCount; p++)
                EXPECT_TRUE(std::isfinite(cascade.CasterVolume.Planes[p].w));
        }
    }
    // No main light: identity matrices, and a volume that culls nothing.
    CascadeRecords cascades;
    ComputeCascades(RuntimeCamera(glm::vec3(0.0f)), RuntimeSettings(), cascades);
    EXPECT_EQ(cascades[0].ViewProjection, glm::mat4(1.0f));
    EXPECT_EQ(cascades[0].CasterVolume.PlaneCount, 0u);
    EXPECT_TRUE(cascades[0].CasterVolume.ContainsSphere(glm::vec3(1e6f), 0.0f));
}

TEST(ShadowCascadesTest, CasterVolumeOfABoxFacingTheLight)
{
    // A box from -1 to 1, light travelling along -z: the bottom face (z = -1, inward normal towards the
    // light) and the planes through its four edges along the light bound every caster of the box.
    const std::array<glm::vec3, 8> corners = {glm::vec3(-1, 1, 1), glm::vec3(1, 1, 1), glm::vec3(1, -1, 1), glm::vec3(-1, -1, 1),
                                              glm::vec3(-1, 1, -1), glm::vec3(1, 1, -1), glm::vec3(1, -1, -1), glm::vec3(-1, -1, -1)};
    // The direction here is the way the light travels, the opposite sense of
    // CascadeInput::LightDirection.
    const ShadowCasterVolume volume = BuildCasterVolume(corners, glm::vec3(0.0f, 0.0f, -1.0f));
    ASSERT_EQ(volume.PlaneCount, 5u);
    // A plane is an inward normal and an offset: z + 1 is 0 on the bottom face and positive above
    // it. The sphere at z = -3 gives -2, below -0.5, and is culled.
    EXPECT_EQ(volume.Planes[0], glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(volume.Planes[1], glm::vec4(0.0f, -1.0f, 0.0f, 1.0f)); // through edge 4-5
    EXPECT_EQ(volume.Planes[5], glm::vec4(0.0f));
    // Inside the box or between it and the light: kept; beside it or beyond it: culled.
    EXPECT_TRUE(volume.ContainsSphere({0.0f, 0.0f, -0.5f}, 0.0f));
    EXPECT_TRUE(volume.ContainsSphere({0.0f, 0.0f, 100.0f}, 0.5f));
    EXPECT_FALSE(volume.ContainsSphere({3.0f, 0.0f, 5.0f}, 0.5f));
    EXPECT_FALSE(volume.ContainsSphere({0.0f, 0.0f, -3.0f}, 0.5f));
}

TEST(ShadowCascadesTest, PackedPlanesAnswerAsTheirPlanesDo)
{
    CascadeRecords cascades;
    const CascadeInput input = RuntimeCamera(glm::normalize(glm::vec3(0.558f, 0.789f, 0.259f)));
    ComputeCascades(input, RuntimeSettings(), cascades);
    // Near and far are swapped for reversed depth; the planes still bound the same frustum.
    const FrustumPlanes camera = ExtractFrustumPlanes(glm::perspectiveRH_ZO(glm::radians(45.0f), 16.0f / 9.0f, 1000.0f, 0.1f) * input.View);
    std::vector<std::pair<const glm::vec4*, uint32_t>> sets = {{camera.data(), 6}};
    // The sets keep raw pointers into the records, so this must iterate by reference; a copy's
    // planes would be gone after its iteration.
    for (const CascadeRecord& cascade : cascades)
        sets.emplace_back(cascade.CasterVolume.Planes, cascade.CasterVolume.PlaneCount);
    std::vector<glm::vec3> centres;
    for (float x = -60.0f; x <= 60.0f; x += 7.5f)
        for (float y = -20.0f; y <= 40.0f; y += 5.0f)
            for (float z = -300.0f; z <= 20.0f; z += 10.0f)
                centres.emplace_back(x, y, z);
    // Comparisons with NaN are false, so the answer depends on how a test is phrased; the packed
    // form must agree with the scalar one here too.
    const float nan = std::nanf(""), inf = INFINITY;
    centres.insert(centres.end(), {glm::vec3(nan, 0.0f, 0.0f), glm::vec3(inf, 0.0f, -5.0f), glm::vec3(0.0f, -inf, -5.0f)});
    uint32_t inside = 0, outside = 0;
    for (const auto& [planes, count] : sets) {
        const PackedPlanes packed = PackedPlanes::Pack(planes, count);
        for (const glm::vec3& centre : centres)
            for (float radius : {0.0f, 0.5f, 5.0f, nan}) {
                const bool expected = SphereInsidePlanes(planes, count, centre, radius);
                ASSERT_EQ(packed.ContainsSphere(centre, radius), expected)
                    << count << " planes, (" << centre.x << ", " << centre.y << ", " << centre.z << ") r " << radius;
                (expected ? inside : outside)++;
            }
    }
    // Agreement proves little if nearly all spheres get the same answer, so both must occur often.
    EXPECT_GT(inside, 1000u);
    EXPECT_GT(outside, 1000u);
}
