#version 450

// The hierarchical depth pyramid's first dispatch: mips 0 to 3, mip 0 a copy of the pre-pass depth texel for
// texel, clamped at its edge out to the pyramid's power-of-two size. The pass flag is set and not read.
#pragma stage compute
#include "Include/Post/HZBPyramid.glslh"

float SourceDepth(ivec2 texel)
{
    return FetchClamped(u_InputDepth, texel, 0).r;
}
