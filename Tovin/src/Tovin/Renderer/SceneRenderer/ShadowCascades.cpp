/*
 * Splits the camera's view into depth slices and gives each one a light matrix and a volume for
 * culling shadow casters. ComputeCascades unprojects the view frustum's corners once, then cuts
 * each slice out of them with the fractions from CascadeSplits. A sphere around the slice sizes
 * its orthographic light projection, and BuildCasterVolume extends the slice towards the light.
 * Nothing is kept between calls; results go into the caller's records.
 */
#include "Tovin/Renderer/SceneRenderer/ShadowCascades.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Renderer/SceneRenderer/Frustum.h"

namespace Tovin {

namespace {

// Faces of a sub-frustum by three corners each, and its edges with their two faces.
constexpr int FaceCorners[6][3] = {{0, 4, 7}, {1, 2, 6}, {3, 7, 6}, {0, 1, 5}, {0, 3, 2}, {4, 5, 6}};
// The order matches the rows of FaceCorners, since BuildCasterVolume indexes its per-face results
// with these values.
enum Face { Left, Right, Bottom, Top, Near, Far };
struct Edge {
    int From, To, FaceA, FaceB;
};
constexpr Edge Edges[12] = {{0, 1, Top, Near},    {1, 2, Right, Near}, {2, 3, Bottom, Near}, {3, 0, Left, Near},
                            {4, 5, Top, Far},     {5, 6, Right, Far},  {6, 7, Bottom, Far},  {7, 4, Left, Far},
                            {0, 4, Left, Top},    {1, 5, Right, Top},  {2, 6, Right, Bottom}, {3, 7, Left, Bottom}};

// A plane through point with the normal turned towards inside.
glm::vec4 PlaneFacing(glm::vec3 normal, const glm::vec3& point, const glm::vec3& inside)
{
    // The inside point settles the sign, so the winding of the corners in FaceCorners and Edges
    // does not matter.
    if (glm::dot(inside - point, normal) < 0.0f)
        normal = -normal;
    return {normal, -glm::dot(normal, point)};
}

// A zero vector stays zero instead of becoming NaN; the plane PlaneFacing then builds is all zero
// and gives every point distance 0.
glm::vec3 SafeNormalize(const glm::vec3& v)
{
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec3(0.0f);
}

} // namespace

glm::mat4 SafeLookAt(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up)
{
    const glm::vec3 forward = target - eye;
    // Normalizing a zero-length direction would fill the matrix with NaN.
    if (glm::dot(forward, forward) == 0.0f)
        return glm::mat4(1.0f);
    glm::vec3 chosenUp = up;
    // An up vector parallel to the view direction leaves no sideways axis. With light and up both
    // along Z, the Y axis is taken instead.
    if (glm::length(glm::cross(glm::normalize(forward), glm::normalize(up))) < 1e-4f)
        chosenUp = std::abs(up.z) > 0.5f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::lookAtRH(eye, target, chosenUp);
}

// Returns slice ends as fractions of the depth range, blending uniform (lambda 0) and logarithmic
// (lambda 1) spacing. Needs 0 < near < far. For near 1, far 100 and p 0.5, the logarithmic depth
// is 10 and the uniform one 50.5, giving fractions of about 0.09 and 0.5.
std::array<float, ShadowCascadeCount> CascadeSplits(float near, float far, float lambda)
{
    std::array<float, ShadowCascadeCount> splits{};
    const float range = far - near;
    for (uint32_t i = 0; i < ShadowCascadeCount; i++) {
        const float p = float(i + 1) / float(ShadowCascadeCount);
        const float log = near * std::pow(far / near, p);
        const float uniform = near + p * range;
        splits[i] = ((log - uniform) * lambda + uniform - near) / range;
    }
    // The last cascade always ends at 30 % of the depth range.
    splits[ShadowCascadeCount - 1] = 0.3f;
    return splits;
}

void ComputeCascades(const CascadeInput& input, const CascadeSettings& settings, CascadeRecords& cascades)
{
    glm::mat4 view = input.View;
    // A blend of 1 drops the view's translation, so the corners come out relative to the camera; 0
    // keeps them in world space.
    view[3] = glm::mix(view[3], glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), settings.OriginBlend);
    const glm::mat4 unproject = glm::inverse(input.CascadeProjection * view);

    const std::array<float, ShadowCascadeCount> splits = CascadeSplits(input.Near, input.Far, settings.SplitLambda);
    // FaceCorners and Edges rely on this corner order, with 0 to 3 at clip depth -1 and 4 to 7 at
    // 1.
    constexpr glm::vec2 Face[4] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    glm::vec3 frustum[8];
    for (int j = 0; j < 8; j++) {
        const glm::vec4 corner = unproject * glm::vec4(Face[j % 4], j < 4 ? -1.0f : 1.0f, 1.0f);
        frustum[j] = glm::vec3(corner) / corner.w;
    }

    const glm::vec3 light = input.LightDirection;
    const bool hasLight = glm::dot(light, light) > 0.0f;
    const float size = float(input.ShadowMapSize);
    float last = 0.0f;
    for (uint32_t i = 0; i < ShadowCascadeCount; i++) {
        CascadeRecord& cascade = cascades[i];
        glm::vec3 centre(0.0f);
        for (int j = 0; j < 4; j++) {
            const glm::vec3 edge = frustum[j + 4] - frustum[j];
            cascade.Corners[j] = frustum[j] + edge * last;
            cascade.Corners[j + 4] = frustum[j] + edge * splits[i];
        }
        for (const glm::vec3& corner : cascade.Corners)
            centre += corner;
        centre /= 8.0f;
        float radius = 0.0f;
        for (const glm::vec3& corner : cascade.Corners)
            radius = std::max(radius, glm::length(corner - centre));
        // Rounding up to sixteenths keeps tiny changes in the corners from altering the texel
        // size: 10.03 becomes 10.0625.
        radius = std::ceil(radius * 16.0f) / 16.0f;

        // View space looks down negative Z, so near 1, far 101 and split 0.3 give -31.
        cascade.SplitDepth = -(input.Near + splits[i] * (input.Far - input.Near));
        last = splits[i];
        if (!hasLight) {
            // Without a main light there is nothing to cast: identity matrices and a volume that culls nothing.
            cascade.LightView = glm::mat4(1.0f);
            cascade.ViewProjection = glm::mat4(1.0f);
            cascade.CasterVolume = ShadowCasterVolume();
            continue;
        }

        const glm::mat4 lightView = SafeLookAt(centre + light * radius, centre, glm::vec3(0.0f, 0.0f, 1.0f));
        // The eye sits one radius from the centre, so the sphere covers depths 0 to twice the
        // radius; the offsets move both ends.
        glm::mat4 projection = glm::orthoRH_ZO(-radius, radius, -radius, radius, settings.NearOffset,
                                               2.0f * radius + settings.FarOffset);
        // Snap the origin to a whole texel so the shadow does not shimmer as the camera moves.
        const glm::vec2 origin = glm::vec2(projection * lightView * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) * size / 2.0f;
        const glm::vec2 rounded = {std::round(origin.x), std::round(origin.y)};
        projection[3][0] += (rounded.x - origin.x) * 2.0f / size;
        projection[3][1] += (rounded.y - origin.y) * 2.0f / size;

        cascade.LightView = lightView;
        cascade.ViewProjection = projection * lightView;
        cascade.CasterVolume = BuildCasterVolume(cascade.Corners, -light);
    }
}

ShadowCasterVolume BuildCasterVolume(const std::array<glm::vec3, 8>& corners, const glm::vec3& d)
{
    glm::vec3 centroid(0.0f);
    for (const glm::vec3& corner : corners)
        centroid += corner;
    centroid /= 8.0f;

    ShadowCasterVolume volume;
    glm::vec4 faces[6];
    bool selected[6];
    for (int f = 0; f < 6; f++) {
        const glm::vec3& p0 = corners[FaceCorners[f][0]];
        const glm::vec3 normal = SafeNormalize(glm::cross(corners[FaceCorners[f][1]] - p0, corners[FaceCorners[f][2]] - p0));
        faces[f] = PlaneFacing(normal, p0, centroid);
        // A face whose inward normal points towards the light.
        selected[f] = glm::dot(-d, glm::vec3(faces[f])) > 0.0f;
        if (selected[f])
            volume.Planes[volume.PlaneCount++] = faces[f];
    }
    for (const Edge& edge : Edges) {
        // Only an edge between a selected and an unselected face lies on the outline seen from the
        // light. A box lit from straight above keeps its bottom face and gains four side planes,
        // leaving the top open for casters.
        if (selected[edge.FaceA] == selected[edge.FaceB] || volume.PlaneCount >= ShadowCasterVolume::MaxPlanes)
            continue;
        const glm::vec3& start = corners[edge.From];
        const glm::vec3 normal = SafeNormalize(glm::cross(d, corners[edge.To] - start));
        volume.Planes[volume.PlaneCount++] = PlaneFacing(normal, start, centroid);
    }
    return volume;
}

} // namespace Tovin
