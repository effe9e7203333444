/*
 * Scores spot lights by how much of the screen their cones cover, keeps the best as shadow
 * candidates and gives them square tiles in a shared atlas. SelectSpotShadows clears the lights'
 * shadow fields, scores and sorts, writes each candidate's matrix and planes, and ends in
 * PackSpotShadowAtlas. A candidate's place in the array is also its light's ShadowIndex and its
 * slot in the matrix block, so the array must keep its order afterwards. The packer hands out
 * nodes of a quadtree and, when one cannot be had, lowers the scores and starts over.
 */
#include "Tovin/Renderer/SceneRenderer/SpotShadows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Tovin/Renderer/SceneRenderer/ShadowCascades.h"

namespace Tovin {

namespace {

constexpr uint32_t AtlasLevels = 4;
// The tree lies breadth first: node 0 is the whole atlas and the children of node n are 4n + 1 to
// 4n + 4, so (n - 1) / 4 is the parent.
constexpr uint32_t AtlasNodes = 85; // 1 + 4 + 16 + 64
constexpr uint32_t PackingPasses = 8;
enum : uint8_t { NodeFree = 0, NodePartlyUsed = 1, NodeTaken = 2 };

// Angle is the full cone angle in degrees: 90 gives a tangent of 1.
float TanHalfAngle(const SpotLightRecord& light) { return std::tan(glm::radians(light.Angle) * 0.5f); }

// Also called for a candidate that finds no tile, so that one granted in an earlier pass does not
// linger.
void GiveNoShadow(SpotLightRecord& light)
{
    light.ShadowIndex = -1;
    light.ShadowAtlasOffset = {0.0f, 0.0f};
    light.ShadowAtlasScale = 1.0f;
}

// The sum of the smaller levels' node counts: levels 0 to 3 start at 0, 1, 5 and 21.
uint32_t FirstNodeOfLevel(uint32_t level) { return ((1u << (2 * level)) - 1) / 3; }

// For an atlas of 4096, a score of 0.3 wants 2048, 0.2 wants 1024 and 0.05 wants 512. The loop
// rounds up to a power of two, which changes the result only when the atlas width is not one
// itself.
uint32_t WantedTileSize(float score, uint32_t atlas)
{
    uint32_t wanted = score > 0.25f ? atlas / 2 : score > 0.1f ? atlas / 4 : atlas / 8;
    wanted = std::clamp(wanted, atlas / 8, atlas);
    uint32_t power = 1;
    while (power < wanted)
        power <<= 1;
    return std::clamp(power, atlas / 8, atlas);
}

// The first free node of the level under no taken node, marked taken with its ancestors partly used, and
// its tile; false when the level is full.
bool TakeAtlasNode(uint8_t (&occupancy)[AtlasNodes], uint32_t level, uint32_t atlas, uint32_t& x, uint32_t& y)
{
    const uint32_t first = FirstNodeOfLevel(level), count = 1u << (2 * level);
    for (uint32_t node = first; node < first + count; node++) {
        if (occupancy[node] != NodeFree)
            continue;
        bool underTaken = false;
        // Taking a node does not mark its descendants, so they still read as free and the
        // ancestors have to be checked. The other direction needs no walk: a node with a taken
        // descendant is marked partly used and was skipped above.
        for (uint32_t n = node; n > 0 && !underTaken;) {
            n = (n - 1) / 4;
            underTaken = occupancy[n] == NodeTaken;
        }
        if (underTaken)
            continue;
        occupancy[node] = NodeTaken;
        x = y = 0;
        uint32_t n = node;
        for (uint32_t l = level; l > 0; l--) {
            // Child 1 is offset in x, child 2 in y and child 3 in both. Node 8 at level 2 of a
            // 4096 atlas is child 3 of node 1, which adds 1024 to x and y; node 1 is child 0 and
            // adds nothing, so the tile starts at (1024, 1024).
            const uint32_t child = (n - 1) % 4, size = atlas >> l;
            x += (child == 1 || child == 3) ? size : 0;
            y += (child == 2 || child == 3) ? size : 0;
            n = (n - 1) / 4;
            occupancy[n] = NodePartlyUsed;
        }
        return true;
    }
    return false;
}

void DrawCandidateFrustum(const SpotLightRecord& light, const SpotShadowCandidate& candidate, const SpotFrustumLine& drawLine)
{
    // The colour runs from blue at score 0 to red at 0.25 and above, the score past which a light
    // wants half the atlas width.
    const float a = std::clamp(4.0f * candidate.Score, 0.0f, 1.0f);
    const glm::vec4 colour(a, 0.2f, 1.0f - a, 0.8f);
    const float t = TanHalfAngle(light);
    const glm::vec3 axis = glm::normalize(-light.Direction);
    // For a nearly vertical axis the cross product with y would be close to zero and could not be
    // normalized reliably.
    const glm::vec3 helper = std::abs(axis.y) > 0.99f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 right = glm::normalize(glm::cross(helper, axis));
    const glm::vec3 up = glm::cross(axis, right);
    auto quad = [&](const glm::vec3& centre, float half) {
        return std::array<glm::vec3, 4>{centre + half * (-right - up), centre + half * (right - up),
                                        centre + half * (right + up), centre + half * (-right + up)};
    };
    const auto nearQuad = quad(light.Position + 0.1f * axis, 0.1f * t);
    const auto farQuad = quad(light.Position + light.Range * axis, light.Range * t);
    for (int i = 0; i < 4; i++)
        drawLine(nearQuad[i], nearQuad[(i + 1) % 4], colour);
    for (int i = 0; i < 4; i++)
        drawLine(farQuad[i], farQuad[(i + 1) % 4], colour);
    for (int i = 0; i < 4; i++)
        drawLine(nearQuad[i], farQuad[i], colour);
}

} // namespace

namespace {

// ProjectedSphereCoverage with the projection's part of the area, p[1][1] p[0][0] pi, computed by the caller.
float SphereCoverage(const glm::vec3& centre, float radius, const glm::mat4& view, float areaScale)
{
    const glm::vec3 v = glm::vec3(view * glm::vec4(centre, 1.0f));
    const float r2 = radius * radius, d2 = glm::dot(v, v);
    if (r2 >= d2)
        return 1.0f; // the camera is inside the sphere
    if (v.z >= 0.0f)
        return 0.0f; // behind the camera
    const float den = r2 - v.z * v.z;
    // The division below would blow up when the radius nearly equals the centre's depth, so such a
    // sphere counts as filling the screen.
    if (std::abs(den) < 0.0001f)
        return 1.0f;
    const float area = areaScale * r2;
    // The quarter turns an area in normalized device coordinates, where the screen is 2 by 2, into
    // a share of it. A sphere of radius 1 at (0, 0, -10) with both projection scales 1 gives
    // 3.14159 / 99 * 0.25, about 0.008.
    return std::min(1.0f, std::sqrt(std::abs((d2 - r2) / den)) * area / std::abs(den) * 0.25f);
}

float AreaScale(const glm::mat4& projection) { return projection[1][1] * projection[0][0] * 3.14159f; }

// t: TanHalfAngle(light); frustum: the camera's frustum packed.
float SpotScore(const SpotLightRecord& light, const SpotShadowView& camera, const PackedPlanes& frustum, float areaScale, float t)
{
    auto coverage = [&](const glm::vec3& centre, float radius) {
        if (!frustum.ContainsSphere(centre, radius))
            return 0.0f;
        return SphereCoverage(centre, radius, camera.View, areaScale);
    };
    // A wide cone is judged by one sphere at the end of its range, a narrower one by three spheres
    // along its axis. At 60 degrees and range 10 these sit at distances 0.5, 3 and 7 with radii of
    // about 0.29, 1.73 and 4.04. Their coverages are added although they may overlap on screen,
    // hence the cap at 1.
    if (light.Angle >= 90.0f)
        return std::min(1.0f, coverage(light.Position - light.Direction * light.Range, light.Range * t));
    float sum = 0.0f;
    for (float k : {0.05f, 0.3f, 0.7f})
        sum += coverage(light.Position - light.Direction * (k * light.Range), std::max(0.01f, k * light.Range * t));
    return std::min(1.0f, sum);
}

} // namespace

float ProjectedSphereCoverage(const glm::vec3& centre, float radius, const glm::mat4& view, const glm::mat4& projection)
{
    return SphereCoverage(centre, radius, view, AreaScale(projection));
}

float SpotShadowScore(const SpotLightRecord& light, const SpotShadowView& camera)
{
    const PackedPlanes frustum = PackedPlanes::Pack(camera.Frustum.data(), uint32_t(camera.Frustum.size()));
    return SpotScore(light, camera, frustum, AreaScale(camera.Projection), TanHalfAngle(light));
}

glm::mat4 SpotShadowProjection(const SpotLightRecord& light)
{
    constexpr float Near = 0.1f;
    const float range = light.Range;
    glm::mat4 projection(0.0f);
    projection[0][0] = projection[1][1] = 1.0f / TanHalfAngle(light);
    // View depth -0.1 maps to 0 and -range to 1: with range 10, z = -10 gives a clip z of 10 and a
    // w of 10. The range must be greater than the near distance, since their difference is a
    // divisor.
    projection[2][2] = range / (Near - range);
    projection[2][3] = -1.0f;
    projection[3][2] = -(Near * range) / (range - Near);
    return projection;
}

glm::mat4 SpotShadowLightView(const SpotLightRecord& light)
{
    // Direction points from the lit side back towards the light, so the view looks along its
    // negative.
    return SafeLookAt(light.Position, light.Position - light.Direction, glm::vec3(0.0f, 1.0f, 0.0f));
}

void SelectSpotShadows(SpotLightRecord* lights, uint32_t lightCount, const SpotShadowView& camera, uint32_t atlasSize,
                       std::vector<SpotShadowCandidate>& candidates, SpotShadowBlock& shadowMatrices,
                       const SpotFrustumLine& drawLine)
{
    // Scores and light indices are sorted, and only the kept ones become candidates: sorting the whole
    // candidate records moved most of the selection's bytes.
    struct Scored {
        float Score;
        uint32_t LightIndex;
    };
    std::vector<Scored> scored;
    scored.reserve(lightCount);
    const float areaScale = AreaScale(camera.Projection);
    const PackedPlanes frustum = PackedPlanes::Pack(camera.Frustum.data(), uint32_t(camera.Frustum.size()));
    // Lights mostly share a few cone angles: the tangent is computed again only when the angle changes.
    float lastAngle = 0.0f, lastTan = std::tan(0.0f);
    for (uint32_t i = 0; i < lightCount; i++) {
        SpotLightRecord& light = lights[i];
        // Done before the light can be rejected, so a light that drops out does not keep last
        // frame's tile.
        GiveNoShadow(light);
        if (light.ShadowCandidate == 0 || !frustum.ContainsSphere(light.Position, light.Range))
            continue;
        if (!(light.Angle == lastAngle)) {
            lastAngle = light.Angle;
            lastTan = TanHalfAngle(light);
        }
        const float score = SpotScore(light, camera, frustum, areaScale, lastTan);
        if (score > 0.0f)
            scored.push_back({score, i});
    }
    // Stable, so lights with equal scores keep their array order and a tie at the cut-off is
    // settled the same way each time.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.Score > b.Score; });
    candidates.clear();
    for (size_t j = 0; j < std::min<size_t>(scored.size(), MaxSpotShadows); j++) {
        SpotShadowCandidate candidate;
        candidate.Position = lights[scored[j].LightIndex].Position;
        candidate.Range = lights[scored[j].LightIndex].Range;
        candidate.LightIndex = scored[j].LightIndex;
        candidate.Score = scored[j].Score;
        candidates.push_back(candidate);
    }

    for (uint32_t j = 0; j < candidates.size(); j++) {
        SpotLightRecord& light = lights[candidates[j].LightIndex];
        light.ShadowIndex = int32_t(j);
        // Only the kept candidates need their light's frustum.
        const glm::mat4 viewProjection = SpotShadowProjection(light) * SpotShadowLightView(light);
        shadowMatrices.ViewProjection[j] = viewProjection;
        candidates[j].Planes = ExtractFrustumPlanes(viewProjection);
    }
    // Drawn before the packing, which may lower the scores that the colours show.
    if (drawLine)
        for (const SpotShadowCandidate& candidate : candidates)
            DrawCandidateFrustum(lights[candidate.LightIndex], candidate, drawLine);
    PackSpotShadowAtlas(lights, candidates, atlasSize);
}

void PackSpotShadowAtlas(SpotLightRecord* lights, std::vector<SpotShadowCandidate>& candidates, uint32_t atlasSize)
{
    const float atlas = float(atlasSize);
    for (uint32_t pass = 0; pass < PackingPasses; pass++) {
        // Each pass starts from an empty atlas and places all the candidates again, because a
        // lowered score may move one that had fitted to a smaller tile.
        uint8_t occupancy[AtlasNodes] = {};
        bool failed = false;
        for (uint32_t j = 0; j < candidates.size(); j++) {
            SpotShadowCandidate& candidate = candidates[j];
            SpotLightRecord& light = lights[candidate.LightIndex];
            const uint32_t wanted = WantedTileSize(candidate.Score, atlasSize);
            uint32_t level = 0;
            // Goes down until the tile is no larger than wanted: for 1024 in a 4096 atlas it stops
            // at level 2.
            while (level < AtlasLevels - 1 && (atlasSize >> level) > wanted)
                level++;
            uint32_t x = 0, y = 0;
            if (!TakeAtlasNode(occupancy, level, atlasSize, x, y)) {
                // The candidate keeps its place in the array and only its light loses the index,
                // so the others' matrix slots do not shift.
                GiveNoShadow(light);
                candidate.TileX = candidate.TileY = candidate.TileSize = 0;
                failed = true;
                continue;
            }
            const uint32_t size = atlasSize >> level;
            light.ShadowAtlasOffset = {float(x) / atlas, float(y) / atlas};
            light.ShadowAtlasScale = float(size) / atlas;
            // Set again because a failure in an earlier pass may have reset it to -1.
            light.ShadowIndex = int32_t(j);
            candidate.TileX = x;
            candidate.TileY = y;
            candidate.TileSize = size;
        }
        if (!failed || pass + 1 == PackingPasses)
            return;
        // A score of 0.3 becomes 0.14 and then 0.012, going from a half to a quarter to an eighth
        // of the atlas width. Even a score of 1 is down to 0.01 after five failed passes, and the
        // 64 smallest tiles then hold the 16 candidates a selection can keep.
        for (SpotShadowCandidate& candidate : candidates)
            candidate.Score = float(std::max(0.01, 0.8 * double(candidate.Score) - 0.1));
    }
}

} // namespace Tovin
