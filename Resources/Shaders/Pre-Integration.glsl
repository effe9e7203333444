#version 450

// One mip of the visibility pyramid the reflections march against: each texel keeps how much of the depth range of
// its four finer texels is open, the finer visibility weighted by where their depths lie between the nearest and
// the farthest of the four (all read from the hierarchical depth at PrevLod).
layout(set = 0, binding = 0) writeonly uniform image2D o_VisibilityImage;
layout(set = 0, binding = 1) uniform texture2D u_VisibilityTex;
layout(set = 0, binding = 2) uniform texture2D u_HZB;

layout(push_constant) uniform Params
{
    vec2 HzbUvFactorOverSize;
    vec2 InvMipSize;
    float Far;
    float Near;
    uint PrevLod;
} u_Params;

#pragma stage compute
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 8, local_size_y = 8) in;

float LinearDepth(float depth)
{
    return u_Params.Near * u_Params.Far / (u_Params.Near + depth * (u_Params.Far - u_Params.Near));
}

void main()
{
    const ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(texel, imageSize(o_VisibilityImage))))
        return;

    const int lod = int(u_Params.PrevLod);
    const ivec2 hzbSize = textureSize(u_HZB, lod);
    const ivec2 offsets[4] = ivec2[](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(1, 1));
    vec4 visibility, depth;
    for (int i = 0; i < 4; i++) {
        visibility[i] = FetchClamped(u_VisibilityTex, texel * 2 + offsets[i], 0).r;
        // The finer texel's centre, in the hierarchical depth's coordinates.
        const vec2 hzbUv = (vec2(texel) + (vec2(offsets[i]) + 0.5) * 0.5) * u_Params.HzbUvFactorOverSize;
        depth[i] = LinearDepth(FetchClamped(u_HZB, ivec2(hzbUv * vec2(hzbSize)), lod).r);
    }
    const float nearest = min(min(depth.x, depth.y), min(depth.z, depth.w));
    const float farthest = max(max(depth.x, depth.y), max(depth.z, depth.w));
    const float range = farthest - nearest;
    const vec4 open = range > 1e-6 ? 1.0 - clamp((depth - nearest) / range, 0.0, 1.0) : vec4(1.0);
    const float result = range > 1e-6 ? dot(visibility, open) / max(dot(open, vec4(1.0)), 1e-6) : dot(visibility, vec4(0.25));
    imageStore(o_VisibilityImage, texel, vec4(clamp(result, 0.0, 1.0)));
}
