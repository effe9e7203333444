#version 450

// The ambient occlusion's working depth: the view distance of every pixel in mip 0 and four coarser mips, each a
// falloff-weighted mean of its four finer texels (a texel far behind the nearest of them counts less), reduced in
// shared memory by 16 x 16 groups.
layout(set = 0, binding = 0) uniform texture2D u_SourceDepth;
layout(set = 0, binding = 1) writeonly uniform image2D o_WorkingDepth[5];

layout(push_constant) uniform Params
{
    vec2 DepthLinearize;
    vec2 InvFullSize;
    float EffectRadius;
    float RadiusMultiplier;
    float EffectFalloffRange;
} u_Params;

#pragma stage compute
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 16, local_size_y = 16) in;

shared float s_Depth[16][16];

float Filter(float a, float b, float c, float d)
{
    const float farthest = max(max(a, b), max(c, d));
    const float radius = 0.75 * u_Params.EffectRadius * u_Params.RadiusMultiplier;
    const float falloffRange = max(u_Params.EffectFalloffRange * radius, 1e-4);
    const float falloffFrom = radius * (1.0 - u_Params.EffectFalloffRange);
    const float falloffMul = -1.0 / falloffRange;
    const float falloffAdd = falloffFrom / falloffRange + 1.0;
    const vec4 depths = vec4(a, b, c, d);
    const vec4 weights = clamp((vec4(farthest) - depths) * falloffMul + falloffAdd, 0.0, 1.0);
    return dot(weights, depths) / max(dot(weights, vec4(1.0)), 1e-6);
}

// (The array is indexed by constants only.)
void Store(int mip, ivec2 texel, float depth)
{
    switch (mip) {
    case 0: if (all(lessThan(texel, imageSize(o_WorkingDepth[0])))) imageStore(o_WorkingDepth[0], texel, vec4(depth)); break;
    case 1: if (all(lessThan(texel, imageSize(o_WorkingDepth[1])))) imageStore(o_WorkingDepth[1], texel, vec4(depth)); break;
    case 2: if (all(lessThan(texel, imageSize(o_WorkingDepth[2])))) imageStore(o_WorkingDepth[2], texel, vec4(depth)); break;
    case 3: if (all(lessThan(texel, imageSize(o_WorkingDepth[3])))) imageStore(o_WorkingDepth[3], texel, vec4(depth)); break;
    default: if (all(lessThan(texel, imageSize(o_WorkingDepth[4])))) imageStore(o_WorkingDepth[4], texel, vec4(depth)); break;
    }
}

void main()
{
    const ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
    const ivec2 local = ivec2(gl_LocalInvocationID.xy);
    const float raw = FetchClamped(u_SourceDepth, texel, 0).r;
    float depth = clamp(ViewDepthFromLinearize(raw, u_Params.DepthLinearize), 0.0, 3.0e38);
    Store(0, texel, depth);
    s_Depth[local.y][local.x] = depth;

    for (int mip = 1; mip < 5; mip++) {
        barrier();
        const int stride = 1 << mip;
        const bool reduces = all(equal(local % stride, ivec2(0)));
        if (reduces) {
            const int h = stride / 2;
            depth = Filter(s_Depth[local.y][local.x], s_Depth[local.y][local.x + h], s_Depth[local.y + h][local.x],
                           s_Depth[local.y + h][local.x + h]);
        }
        barrier();
        if (reduces) {
            s_Depth[local.y][local.x] = depth;
            Store(mip, texel / stride, depth);
        }
    }
}
