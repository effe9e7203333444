#version 450

// The hierarchical depth pyramid: each texel keeps the depth nearest the camera under it, the maximum of the
// reversed depth. A dispatch writes four mips from FirstMip on, an 8 x 8 group reducing its tile in shared memory.
// The first dispatch copies the pre-pass depth texel for texel (clamped at its edge); the later ones read mip
// FirstMip - 1 of the pyramid through the group view bound as u_InputDepth.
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
layout(local_size_x = 8, local_size_y = 8) in;

shared float s_Depth[8][8];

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
    if (any(greaterThanEqual(texel, MipSize(element))))
        return;
    switch (element) {
    case 0: imageStore(o_HZB[0], texel, vec4(depth)); break;
    case 1: imageStore(o_HZB[1], texel, vec4(depth)); break;
    case 2: imageStore(o_HZB[2], texel, vec4(depth)); break;
    default: imageStore(o_HZB[3], texel, vec4(depth)); break;
    }
}

void main()
{
    const ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
    const ivec2 local = ivec2(gl_LocalInvocationID.xy);
    float depth = SourceDepth(texel);
    Store(0, texel, depth);
    s_Depth[local.y][local.x] = depth;

    for (int element = 1; element < 4; element++) {
        barrier();
        const int stride = 1 << element;
        const bool reduces = all(equal(local % stride, ivec2(0)));
        if (reduces) {
            const int halfStep = stride / 2;
            depth = max(max(s_Depth[local.y][local.x], s_Depth[local.y][local.x + halfStep]),
                        max(s_Depth[local.y + halfStep][local.x], s_Depth[local.y + halfStep][local.x + halfStep]));
        }
        barrier();
        if (reduces) {
            s_Depth[local.y][local.x] = depth;
            if (WritesMip(element))
                Store(element, texel / stride, depth);
        }
    }
}
