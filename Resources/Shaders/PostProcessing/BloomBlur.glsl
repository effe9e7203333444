#version 450

// The bloom chain's blur (mode 1 at equal size): the 13-tap filter of PostProcessing/Bloom.glsl over u_Texture, a
// view of the mip the output is.
#pragma stage compute
#include "Include/Post/Bloom.glslh"

void BloomFilter(ivec2 first, ivec2 size, out vec3 colors[BLOCK * BLOCK])
{
    BlurBlock(u_Texture, first, colors);
}
