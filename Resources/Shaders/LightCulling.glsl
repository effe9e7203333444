#version 450

// Tiled light culling: one 16 x 16 group per tile of the depth pre-pass. The group bounds the tile's depths
// (reversed: 0 is the far plane and marks pixels nothing covers), makes the tile's sub-frustum in view space and
// files every point light whose sphere, and every spot light whose cone's bounding sphere, meets it.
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
layout(local_size_x = TV_LIGHT_TILE_SIZE, local_size_y = TV_LIGHT_TILE_SIZE) in;

shared uint s_NearestDepth; // float bits: non-negative floats order as their bits
shared uint s_FarthestDepth;
shared uint s_Count;
shared uint s_Lights[TV_MAX_TILE_LIGHTS];
shared vec4 s_Planes[6]; // inward normals (xyz) and offsets: inside where dot(n, p) + w >= 0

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

bool SphereInside(vec3 centre, float radius)
{
    for (int i = 0; i < 6; i++)
        if (dot(s_Planes[i].xyz, centre) + s_Planes[i].w < -radius)
            return false;
    return true;
}

void File(uint entry)
{
    const uint slot = atomicAdd(s_Count, 1u);
    if (slot < uint(TV_MAX_TILE_LIGHTS))
        s_Lights[slot] = entry;
}

void main()
{
    const uint local = gl_LocalInvocationIndex;
    if (local == 0u) {
        s_NearestDepth = 0u;
        s_FarthestDepth = floatBitsToUint(1.0);
        s_Count = 0u;
    }
    barrier();

    const ivec2 size = ivec2(u_ScreenData.FullSize);
    const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    const ivec2 depthSize = textureSize(u_DepthMap, 0);
    if (all(lessThan(pixel, min(size, depthSize)))) {
        const float depth = texelFetch(u_DepthMap, pixel, 0).r;
        if (depth > 0.0) {
            atomicMax(s_NearestDepth, floatBitsToUint(depth));
            atomicMin(s_FarthestDepth, floatBitsToUint(depth));
        }
    }
    barrier();

    const float nearest = uintBitsToFloat(s_NearestDepth);
    const bool covered = nearest > 0.0;
    if (local == 0u && covered) {
        // The tile's sides run from its corners on the camera's near plane (depth 1) to those on its far plane
        // (depth 0), so they stay apart however thin the tile's depth range; its depths bound it in view z.
        const vec2 tileMin = vec2(gl_WorkGroupID.xy * uint(TV_LIGHT_TILE_SIZE)) * u_ScreenData.InvFullSize;
        const vec2 tileMax = vec2((gl_WorkGroupID.xy + 1u) * uint(TV_LIGHT_TILE_SIZE)) * u_ScreenData.InvFullSize;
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
        s_Planes[0] = Plane(nearBottomLeft, nearTopLeft, farTopLeft);       // left
        s_Planes[1] = Plane(nearBottomRight, farBottomRight, nearTopRight); // right
        s_Planes[2] = Plane(nearBottomLeft, farBottomLeft, nearBottomRight); // bottom
        s_Planes[3] = Plane(nearTopLeft, nearTopRight, farTopLeft);         // top
        // Orient the sides towards the tile's centre line, whatever the handedness of the corners.
        const vec3 centre = 0.5 * (ViewPosition(0.5 * vec2(left + right, top + bottom), 1.0)
                                   + ViewPosition(0.5 * vec2(left + right, top + bottom), 0.0));
        for (int i = 0; i < 4; i++)
            if (dot(s_Planes[i].xyz, centre) + s_Planes[i].w < 0.0)
                s_Planes[i] = -s_Planes[i];
        const float nearZ = ViewPosition(vec2(0.0), nearest).z;
        const float farZ = ViewPosition(vec2(0.0), uintBitsToFloat(s_FarthestDepth)).z;
        s_Planes[4] = vec4(0.0, 0.0, -1.0, max(nearZ, farZ)); // in front: z <= the nearest depth's z
        s_Planes[5] = vec4(0.0, 0.0, 1.0, -min(nearZ, farZ)); // behind: z >= the farthest depth's z
    }
    barrier();

    if (covered) {
        const uint threads = uint(TV_LIGHT_TILE_SIZE * TV_LIGHT_TILE_SIZE);
        const uint pointCount = min(s_PointLights.LightCount, 1024u);
        for (uint i = local; i < pointCount; i += threads) {
            const PointLight light = s_PointLights.Lights[i];
            if (SphereInside((u_Camera.View * vec4(light.Position, 1.0)).xyz, light.Radius))
                File(i);
        }
        const uint spotCount = min(s_SpotLights.LightCount, 1024u);
        for (uint i = local; i < spotCount; i += threads) {
            const SpotLight light = s_SpotLights.Lights[i];
            // A sphere around the cone: through its apex and rim up to 45 degrees, else around the apex.
            const float halfAngle = radians(clamp(0.5 * light.Angle, 0.0, 89.0));
            const float cosine = cos(halfAngle);
            const bool narrow = cosine >= 0.7071;
            const float radius = narrow ? 0.5 * light.Range / (cosine * cosine) : light.Range / max(cosine, 0.02);
            const vec3 centre = narrow ? light.Position - light.Direction * radius : light.Position;
            if (SphereInside((u_Camera.View * vec4(centre, 1.0)).xyz, radius))
                File(i | TV_SPOT_LIGHT_BIT);
        }
    }
    barrier();

    const uint tile = gl_WorkGroupID.y * gl_NumWorkGroups.x + gl_WorkGroupID.x;
    const uint first = tile * uint(TV_LIGHT_TILE_WORDS);
    if (first + uint(TV_LIGHT_TILE_WORDS) > uint(s_VisibleLights.Words.length()))
        return;
    const uint count = min(s_Count, uint(TV_MAX_TILE_LIGHTS));
    if (local == 0u)
        s_VisibleLights.Words[first] = uint16_t(count);
    if (local < count)
        s_VisibleLights.Words[first + 1u + local] = uint16_t(s_Lights[local]);
}
