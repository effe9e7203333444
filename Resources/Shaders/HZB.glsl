#version 450

// The hierarchical depth pyramid: each texel keeps the depth nearest the camera under it, the maximum of the
// reversed depth. A dispatch writes four mips from FirstMip on, an invocation reducing an 8 x 8 block of mip
// FirstMip in registers, a group being a row of eight invocations. The first dispatch copies the pre-pass depth
// texel for texel (clamped at its edge); the later ones read mip FirstMip - 1 of the pyramid through the group
// view bound as u_InputDepth.
layout(set = 0, binding = 0) uniform texture2D u_InputDepth;
layout(set = 0, binding = 1) writeonly uniform image2D o_HZB[4];

layout(push_constant) uniform Params
{
    vec2 SourceScale;
    vec2 MaxUV;
    vec2 InvSourceMipSize;
    uint FirstMip;
    uint IsFirstPass; // byte 0; bytes 1 to 3 are zero
} u_Params;

#pragma stage compute
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 8, local_size_y = 1) in;

float SourceDepth(ivec2 texel)
{
    if ((u_Params.IsFirstPass & 0xFFu) != 0u)
        return FetchClamped(u_InputDepth, texel, 0).r;
    const int lod = int(u_Params.FirstMip) - 1;
    const ivec2 base = texel * 2;
    return max(max(FetchClamped(u_InputDepth, base, lod).r, FetchClamped(u_InputDepth, base + ivec2(1, 0), lod).r),
               max(FetchClamped(u_InputDepth, base + ivec2(0, 1), lod).r, FetchClamped(u_InputDepth, base + ivec2(1, 1), lod).r));
}

// The views past the last mip repeat it: a mip follows only a mip larger than 1 x 1.
// (The array is indexed by constants only.)
ivec2 MipSize(int element)
{
    switch (element) {
    case 0: return imageSize(o_HZB[0]);
    case 1: return imageSize(o_HZB[1]);
    case 2: return imageSize(o_HZB[2]);
    default: return imageSize(o_HZB[3]);
    }
}

bool WritesMip(int element)
{
    return element == 0 || any(greaterThan(MipSize(element - 1), ivec2(1)));
}

void Store(int element, ivec2 texel, float depth)
{
    if (any(greaterThanEqual(texel, MipSize(element))) || !WritesMip(element))
        return;
    const vec4 value = vec4(depth);
    if (element == 0)
        imageStore(o_HZB[0], texel, value);
    else if (element == 1)
        imageStore(o_HZB[1], texel, value);
    else if (element == 2)
        imageStore(o_HZB[2], texel, value);
    else
        imageStore(o_HZB[3], texel, value);
}

float Nearest(float a, float b, float c, float d) { return max(max(a, b), max(c, d)); }

// Texels past a mip's edge take part as the clamped reads make them, as when a group reduced its tile in shared
// memory; the maximum does not change for the repeated texels.
#define TV_REDUCE_SOURCE SourceDepth
#define TV_REDUCE_COMBINE Nearest
#include "Include/Post/ReduceLevel.glslh"

void main()
{
    Store(3, ivec2(gl_GlobalInvocationID.xy), ReduceLevel3(ivec2(gl_GlobalInvocationID.xy)));
}
