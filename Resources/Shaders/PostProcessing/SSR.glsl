#version 450

// Screen-space reflections by hierarchical depth ray marching: the reflected ray is projected to a segment in
// screen space (uv and reversed depth, both affine along it), then walked over the hierarchical depth, which keeps
// the nearest depth of each cell: a cell the ray passes in front of is skipped whole and the walk climbs a mip; a
// cell the ray is behind is descended into; behind a mip-0 texel is a hit when within the thickness. The colour
// comes from the pre-convolved pyramid at the mip whose footprint matches the roughness cone at the hit, weighted
// by the visibility pyramid there, the fades, the Fresnel term and the specular occlusion.
//
// Parameters (as the renderer stores them): Value0 the thickness (view units), Value1 the screen-edge fade (uv),
// Value2 the fade of rays towards the camera, Value3 the roughness past which nothing reflects, Value4 the fade
// over the last part of the ray, Value5 the iteration limit, HiZMipValue the top mip the walk climbs to, Value6 the
// intensity, HalfRes whether the output is at half size, Value7 whether the roughness cone selects the mip, Value8
// the exponent of the specular occlusion.
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/ScreenData.glslh"

layout(set = 1, binding = 16) writeonly uniform image2D outColor;
layout(set = 1, binding = 17) uniform texture2D u_InputColor;
layout(set = 1, binding = 18) uniform texture2D u_VisibilityBuffer;
layout(set = 1, binding = 19) uniform texture2D u_HiZBuffer;
layout(set = 1, binding = 20) uniform texture2D u_Normal;
layout(set = 1, binding = 21) uniform texture2D u_MetalnessRoughness;
layout(set = 1, binding = 22) uniform utexture2D u_GTAOTex;

// The renderer's 52-byte reflection parameters, as stored.
layout(push_constant) uniform Params
{
    vec2 HiZUvFactor;
    float Value0;
    float Value1;
    float Value2;
    float Value3;
    float Value4;
    uint Value5;
    uint HiZMipValue;
    float Value6;
    uint HalfRes;
    uint Value7;
    float Value8;
} u_Params;

#pragma stage compute
#include "Include/Post/AOTerm.glslh"
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 8, local_size_y = 8) in;

vec3 ViewPositionAt(vec2 uv, float depth)
{
    const vec4 position = u_Camera.InverseProjection * vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0);
    return position.xyz / position.w;
}

vec3 ScreenAt(vec3 viewPosition)
{
    const vec4 clip = u_Camera.Projection * vec4(viewPosition, 1.0);
    const vec3 ndc = clip.xyz / clip.w;
    return vec3(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5, ndc.z);
}

float LinearDepth(float depth)
{
    return abs(ViewPositionAt(vec2(0.5), depth).z);
}

// The smallest t > current at which the ray leaves its cell of the mip, nudged just past the border.
float CrossCell(vec3 origin, vec3 direction, vec2 cell, vec2 cellCount)
{
    const vec2 border = (cell + step(vec2(0.0), direction.xy)) / cellCount;
    const vec2 safe = vec2(abs(direction.x) > 1e-8 ? direction.x : 1e-8, abs(direction.y) > 1e-8 ? direction.y : 1e-8);
    const vec2 t = (border - origin.xy) / safe;
    const vec2 tx = vec2(t.x < 0.0 ? 1e30 : t.x, t.y < 0.0 ? 1e30 : t.y);
    return min(tx.x, tx.y) + 1e-5 / max(length(direction.xy), 1e-8);
}

void main()
{
    const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    const ivec2 outputSize = imageSize(outColor);
    if (any(greaterThanEqual(pixel, outputSize)))
        return;
    const ivec2 fullPixel = u_Params.HalfRes != 0u ? pixel * 2 : pixel;
    const vec2 fullSize = u_ScreenData.FullSize;
    const vec2 uv = (vec2(fullPixel) + 0.5) / fullSize;
    const float depth = FetchClamped(u_HiZBuffer, fullPixel, 0).r;
    const vec2 metalnessRoughness = FetchClamped(u_MetalnessRoughness, fullPixel, 0).rg;
    const float roughness = metalnessRoughness.g;
    if (depth <= 0.0 || roughness > u_Params.Value3) {
        imageStore(outColor, pixel, vec4(0.0));
        return;
    }

    const vec3 position = ViewPositionAt(uv, depth);
    const vec3 normal = normalize(FetchClamped(u_Normal, fullPixel, 0).xyz);
    const vec3 view = normalize(position);
    const vec3 reflected = normalize(reflect(view, normal));
    const float towardsCamera = clamp(reflected.z / max(u_Params.Value2, 1e-4), 0.0, 1.0);
    if (towardsCamera >= 1.0) {
        imageStore(outColor, pixel, vec4(0.0));
        return;
    }

    // The segment in screen space, stopped before the near plane.
    const float near = LinearDepth(1.0);
    float length_ = max(-position.z, 1.0) * 4.0;
    if (reflected.z > 0.0)
        length_ = min(length_, (-near * 1.001 - position.z) / reflected.z);
    const vec3 start = vec3(uv, depth);
    const vec3 end = ScreenAt(position + reflected * max(length_, 1e-3));
    vec3 direction = end - start;
    // Walk in the hierarchical depth's uv, which covers the screen over HiZUvFactor.
    const vec3 origin = vec3(start.xy * u_Params.HiZUvFactor, start.z);
    direction.xy *= u_Params.HiZUvFactor;
    // Stop where the segment leaves the screen.
    float tEnd = 1.0;
    for (int axis = 0; axis < 2; axis++) {
        if (direction[axis] > 1e-8)
            tEnd = min(tEnd, (u_Params.HiZUvFactor[axis] - origin[axis]) / direction[axis]);
        else if (direction[axis] < -1e-8)
            tEnd = min(tEnd, -origin[axis] / direction[axis]);
    }

    const int topMip = clamp(int(u_Params.HiZMipValue), 0, textureQueryLevels(u_HiZBuffer) - 1);
    int mip = 0;
    const ivec2 baseSize = textureSize(u_HiZBuffer, 0);
    vec2 cellCount = vec2(baseSize);
    float t = CrossCell(origin, direction, floor(origin.xy * cellCount), cellCount);
    bool hit = false;
    vec3 point = origin;
    for (uint i = 0u; i < max(u_Params.Value5, 1u) && t <= tEnd; i++) {
        point = origin + direction * t;
        if (point.z <= 0.0)
            break;
        // The mip's size from mip 0's: a size query whose mip differs from lane to lane answers on the CPU device
        // with the mip of the vector's first lane for every lane.
        cellCount = vec2(max(baseSize >> mip, ivec2(1)));
        const vec2 cell = floor(point.xy * cellCount);
        const float nearest = texelFetch(u_HiZBuffer, clamp(ivec2(cell), ivec2(0), ivec2(cellCount) - 1), mip).r;
        if (point.z > nearest) {
            t = CrossCell(origin, direction, cell, cellCount);
            mip = min(mip + 1, topMip);
        } else if (mip == 0) {
            hit = LinearDepth(point.z) - LinearDepth(nearest) <= u_Params.Value0;
            break;
        } else {
            mip--;
        }
    }
    if (!hit) {
        imageStore(outColor, pixel, vec4(0.0));
        return;
    }

    const vec2 hitUv = point.xy / u_Params.HiZUvFactor;
    const vec2 hitPixel = hitUv * fullSize;
    const float levels = float(textureQueryLevels(u_InputColor));
    float lod = 0.0;
    if (u_Params.Value7 != 0u) {
        const float coneRadius = length(hitPixel - vec2(fullPixel)) * roughness * roughness;
        lod = clamp(log2(max(coneRadius, 1.0)), 0.0, levels - 1.0);
    }
    // The pyramid's mip 0 holds the scene colour texel for texel.
    const vec2 colorUv = hitPixel / vec2(textureSize(u_InputColor, 0));
    const int lod0 = int(lod);
    const vec3 color = mix(SampleBilinear(u_InputColor, colorUv, lod0).rgb,
                           SampleBilinear(u_InputColor, colorUv, min(lod0 + 1, int(levels) - 1)).rgb, fract(lod));
    const int visibilityLod = min(lod0, textureQueryLevels(u_VisibilityBuffer) - 1);
    const float visibility = SampleBilinear(u_VisibilityBuffer, hitUv, visibilityLod).r;

    const vec2 edge = min(hitUv, 1.0 - hitUv);
    const float edgeFade = clamp(min(edge.x, edge.y) / max(u_Params.Value1, 1e-4), 0.0, 1.0);
    const float rayFade = clamp((1.0 - t / max(tEnd, 1e-6)) / max(u_Params.Value4, 1e-4), 0.0, 1.0);
    const float roughnessFade = 1.0 - smoothstep(u_Params.Value3 * 0.75, u_Params.Value3, roughness);
    const ivec2 aoSize = textureSize(u_GTAOTex, 0);
    const ivec2 aoTexel = clamp(ivec2((vec2(fullPixel) + 0.5) * vec2(aoSize) / fullSize), ivec2(0), aoSize - 1);
    const uint aoValue = texelFetch(u_GTAOTex, aoTexel, 0).r;
    // An image the occlusion never wrote reads 0; the occlusion itself never writes below 0.03.
    const float ao = (aoValue & 0xFFu) == 0u ? 1.0 : pow(DecodeAO(aoValue), max(u_Params.Value8, 0.0));
    const float f0 = mix(0.04, 1.0, metalnessRoughness.r);
    const float fresnel = f0 + (1.0 - f0) * pow(1.0 - clamp(dot(normal, -view), 0.0, 1.0), 5.0);
    const float confidence = clamp(visibility * edgeFade * rayFade * roughnessFade * (1.0 - towardsCamera) * fresnel * ao, 0.0, 1.0);
    imageStore(outColor, pixel, vec4(color * u_Params.Value6, confidence));
}
