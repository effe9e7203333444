#version 450

// The hierarchical depth pyramid, any of its dispatches: the first copies the pre-pass depth texel for texel
// (clamped at its edge), the later ones read mip FirstMip - 1 of the pyramid through the group view bound as
// u_InputDepth. The renderer runs HZB-FirstPass.glsl for the first.
#pragma stage compute
#include "Include/Post/HZBPyramid.glslh"

float SourceDepth(ivec2 texel)
{
    if ((u_Params.IsFirstPass & 0xFFu) != 0u)
        return FetchClamped(u_InputDepth, texel, 0).r;
    const int lod = int(u_Params.FirstMip) - 1;
    const ivec2 base = texel * 2;
    return max(max(FetchClamped(u_InputDepth, base, lod).r, FetchClamped(u_InputDepth, base + ivec2(1, 0), lod).r),
               max(FetchClamped(u_InputDepth, base + ivec2(0, 1), lod).r, FetchClamped(u_InputDepth, base + ivec2(1, 1), lod).r));
}
