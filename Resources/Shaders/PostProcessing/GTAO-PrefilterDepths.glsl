#version 450

// The ambient occlusion's working depth: the view distance of every pixel in mip 0 and four coarser mips, each a
// falloff-weighted mean of its four finer texels (a texel far behind the nearest of them counts less). An invocation
// reduces a 16 x 16 block in registers, a group being a row of eight invocations (no shared memory, no barriers: on
// a CPU device a group's barriers cost more than its stores). The finest level reads its 2 x 2 source texels by one
// gather with the point sampler (clamped at the edge as the texel reads were): on the CPU device four texel reads
// of the depth cost about twice one gather of them.
layout(set = 0, binding = 0) uniform texture2D u_SourceDepth;
layout(set = 0, binding = 1) writeonly uniform image2D o_WorkingDepth[5];
layout(set = 0, binding = 2) uniform sampler u_samplerPointClamp;
// The same five mips side by side, for the full-size search (Include/Post/GTAODepthAtlas.glslh); written instead of
// the mips when it is larger than a texel.
layout(set = 0, binding = 3, r32f) writeonly uniform image2D o_WorkingDepthAtlas;

layout(push_constant) uniform Params
{
    vec2 DepthLinearize;
    vec2 InvFullSize;
    float EffectRadius;
    float RadiusMultiplier;
    float EffectFalloffRange;
} u_Params;

#pragma stage compute
#extension GL_EXT_samplerless_texture_functions : require
#include "Include/Post/Fetch.glslh"
#include "Include/Post/GTAODepthAtlas.glslh"
layout(local_size_x = 8, local_size_y = 1) in;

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

// Each texel goes to its mip, or at full size to its place in the atlas of the mips (Include/Post/GTAODepthAtlas.glslh),
// which is then the only one read: there the renderer sizes the atlas for the five mips, at half size it leaves it a
// texel, and the mips are written for the half-size programs. (The array is indexed by constants only.)
void Store(int mip, ivec2 texel, float depth)
{
    const ivec2 size0 = imageSize(o_WorkingDepth[0]);
    if (imageSize(o_WorkingDepthAtlas).x > size0.x) {
        if (all(lessThan(texel, max(size0 >> mip, ivec2(1)))))
            imageStore(o_WorkingDepthAtlas, DepthAtlasOrigin(mip, size0) + texel, vec4(depth));
        return;
    }
    switch (mip) {
    case 0: if (all(lessThan(texel, imageSize(o_WorkingDepth[0])))) imageStore(o_WorkingDepth[0], texel, vec4(depth)); break;
    case 1: if (all(lessThan(texel, imageSize(o_WorkingDepth[1])))) imageStore(o_WorkingDepth[1], texel, vec4(depth)); break;
    case 2: if (all(lessThan(texel, imageSize(o_WorkingDepth[2])))) imageStore(o_WorkingDepth[2], texel, vec4(depth)); break;
    case 3: if (all(lessThan(texel, imageSize(o_WorkingDepth[3])))) imageStore(o_WorkingDepth[3], texel, vec4(depth)); break;
    default: if (all(lessThan(texel, imageSize(o_WorkingDepth[4])))) imageStore(o_WorkingDepth[4], texel, vec4(depth)); break;
    }
}

float ViewDepth(float raw)
{
    return clamp(ViewDepthFromLinearize(raw, u_Params.DepthLinearize), 0.0, 3.0e38);
}

// Mip 1's texel at `texel` from the four source texels under it, which it writes to mip 0 first.
float ReduceLevel1(ivec2 texel)
{
    const ivec2 base = texel * 2;
    // The gather's corner between the four texels; it returns them as (0, 1), (1, 1), (1, 0), (0, 0).
    const vec2 corner = vec2(base + 1) / vec2(textureSize(u_SourceDepth, 0));
    const vec4 texels = textureGather(sampler2D(u_SourceDepth, u_samplerPointClamp), corner, 0);
    const float a = ViewDepth(texels.w), b = ViewDepth(texels.z), c = ViewDepth(texels.x), d = ViewDepth(texels.y);
    Store(0, base, a);
    Store(0, base + ivec2(1, 0), b);
    Store(0, base + ivec2(0, 1), c);
    Store(0, base + ivec2(1, 1), d);
    return Filter(a, b, c, d);
}

// Texels past a mip's edge take part as the clamped reads make them.
#define TV_REDUCE_LEVEL1_DEFINED
#define TV_REDUCE_COMBINE Filter
#include "Include/Post/ReduceLevel.glslh"

void main()
{
    Store(4, ivec2(gl_GlobalInvocationID.xy), ReduceLevel4(ivec2(gl_GlobalInvocationID.xy)));
}
