#version 450

// Tiled light culling over the depth pre-pass's 16 x 16 pixel tiles, one tile per invocation (a row of eight tiles
// per group: no shared memory, no barriers). An invocation bounds its tile's depths (reversed: 0 is the far plane
// and marks pixels nothing covers), makes the tile's sub-frustum in view space and files, in index order, every
// point light whose sphere, and then every spot light whose cone's bounding sphere, meets it.
#extension GL_EXT_samplerless_texture_functions : require
#define TV_WRITE_VISIBLE_LIGHTS
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/ScreenData.glslh"
#include "Include/Frame/PointLights.glslh"
#include "Include/Frame/SpotLights.glslh"
#include "Include/Frame/BoneTransforms.glslh"
#include "Include/Frame/VisibleLightIndices.glslh"

layout(set = 1, binding = 16) uniform texture2D u_DepthMap;

#pragma stage compute
layout(local_size_x = 8, local_size_y = 1) in;

vec3 ViewPosition(vec2 ndc, float depth)
{
    const vec4 view = u_Camera.InverseProjection * vec4(ndc, depth, 1.0);
    return view.xyz / view.w;
}

// The plane through a, b and c, facing the side from which they run counter-clockwise.
vec4 Plane(vec3 a, vec3 b, vec3 c)
{
    const vec3 normal = normalize(cross(b - a, c - a));
    return vec4(normal, -dot(normal, a));
}

// The planes hold inward normals (xyz) and offsets: inside where dot(n, p) + w >= 0.
bool SphereInside(vec4 planes[6], vec3 centre, float radius)
{
    for (int i = 0; i < 6; i++)
        if (dot(planes[i].xyz, centre) + planes[i].w < -radius)
            return false;
    return true;
}

void main()
{
    const ivec2 size = ivec2(u_ScreenData.FullSize);
    // One tile more than the size over 16 even on a multiple of 16, as the renderer counts them.
    const uvec2 tiles = uvec2(size) / uint(TV_LIGHT_TILE_SIZE) + 1u;
    const uvec2 tileId = gl_GlobalInvocationID.xy;
    if (any(greaterThanEqual(tileId, tiles)))
        return;
    const uint first = (tileId.y * tiles.x + tileId.x) * uint(TV_LIGHT_TILE_WORDS);
    if (first + uint(TV_LIGHT_TILE_WORDS) > uint(s_VisibleLights.Words.length()))
        return;

    // The nearest and farthest covered depths of the tile.
    const ivec2 limit = min(size, textureSize(u_DepthMap, 0));
    const ivec2 origin = ivec2(tileId) * TV_LIGHT_TILE_SIZE;
    const ivec2 end = min(origin + TV_LIGHT_TILE_SIZE, limit);
    float nearest = 0.0, farthest = 1.0;
    for (int y = origin.y; y < end.y; y++)
        for (int x = origin.x; x < end.x; x++) {
            const float depth = texelFetch(u_DepthMap, ivec2(x, y), 0).r;
            if (depth > 0.0) {
                nearest = max(nearest, depth);
                farthest = min(farthest, depth);
            }
        }

    uint count = 0u;
    if (nearest > 0.0) {
        // The tile's sides run from its corners on the camera's near plane (depth 1) to those on its far plane
        // (depth 0), so they stay apart however thin the tile's depth range; its depths bound it in view z.
        const vec2 tileMin = vec2(tileId * uint(TV_LIGHT_TILE_SIZE)) * u_ScreenData.InvFullSize;
        const vec2 tileMax = vec2((tileId + 1u) * uint(TV_LIGHT_TILE_SIZE)) * u_ScreenData.InvFullSize;
        // NDC y points up while rows count down from the top.
        const float left = tileMin.x * 2.0 - 1.0, right = tileMax.x * 2.0 - 1.0;
        const float top = 1.0 - tileMin.y * 2.0, bottom = 1.0 - tileMax.y * 2.0;
        const vec3 nearBottomLeft = ViewPosition(vec2(left, bottom), 1.0);
        const vec3 nearBottomRight = ViewPosition(vec2(right, bottom), 1.0);
        const vec3 nearTopLeft = ViewPosition(vec2(left, top), 1.0);
        const vec3 nearTopRight = ViewPosition(vec2(right, top), 1.0);
        const vec3 farBottomLeft = ViewPosition(vec2(left, bottom), 0.0);
        const vec3 farBottomRight = ViewPosition(vec2(right, bottom), 0.0);
        const vec3 farTopLeft = ViewPosition(vec2(left, top), 0.0);
        vec4 planes[6];
        planes[0] = Plane(nearBottomLeft, nearTopLeft, farTopLeft);       // left
        planes[1] = Plane(nearBottomRight, farBottomRight, nearTopRight); // right
        planes[2] = Plane(nearBottomLeft, farBottomLeft, nearBottomRight); // bottom
        planes[3] = Plane(nearTopLeft, nearTopRight, farTopLeft);         // top
        // Orient the sides towards the tile's centre line, whatever the handedness of the corners.
        const vec3 centre = 0.5 * (ViewPosition(0.5 * vec2(left + right, top + bottom), 1.0)
                                   + ViewPosition(0.5 * vec2(left + right, top + bottom), 0.0));
        for (int i = 0; i < 4; i++)
            if (dot(planes[i].xyz, centre) + planes[i].w < 0.0)
                planes[i] = -planes[i];
        const float nearZ = ViewPosition(vec2(0.0), nearest).z;
        const float farZ = ViewPosition(vec2(0.0), farthest).z;
        planes[4] = vec4(0.0, 0.0, -1.0, max(nearZ, farZ)); // in front: z <= the nearest depth's z
        planes[5] = vec4(0.0, 0.0, 1.0, -min(nearZ, farZ)); // behind: z >= the farthest depth's z

        const uint pointCount = min(s_PointLights.LightCount, 1024u);
        for (uint i = 0u; i < pointCount && count < uint(TV_MAX_TILE_LIGHTS); i++) {
            const PointLight light = s_PointLights.Lights[i];
            if (SphereInside(planes, (u_Camera.View * vec4(light.Position, 1.0)).xyz, light.Radius))
                s_VisibleLights.Words[first + 1u + count++] = uint16_t(i);
        }
        const uint spotCount = min(s_SpotLights.LightCount, 1024u);
        for (uint i = 0u; i < spotCount && count < uint(TV_MAX_TILE_LIGHTS); i++) {
            const SpotLight light = s_SpotLights.Lights[i];
            // A sphere around the cone: through its apex and rim up to 45 degrees, else around the apex.
            const float halfAngle = radians(clamp(0.5 * light.Angle, 0.0, 89.0));
            const float cosine = cos(halfAngle);
            const bool narrow = cosine >= 0.7071;
            const float radius = narrow ? 0.5 * light.Range / (cosine * cosine) : light.Range / max(cosine, 0.02);
            const vec3 centre = narrow ? light.Position - light.Direction * radius : light.Position;
            if (SphereInside(planes, (u_Camera.View * vec4(centre, 1.0)).xyz, radius))
                s_VisibleLights.Words[first + 1u + count++] = uint16_t(i | TV_SPOT_LIGHT_BIT);
        }
    }
    s_VisibleLights.Words[first] = uint16_t(count);
}
