#version 450

// The bloom chain's upsample (modes 2 and 3, see PostProcessing/Bloom.glsl): the mean of u_Texture, the downsample
// chain's mip of the output's size, and the tent upsample of u_BloomTexture, the coarser mip.
#pragma stage compute
#include "Include/Post/Bloom.glslh"

void BloomFilter(ivec2 first, ivec2 size, out vec3 colors[BLOCK * BLOCK])
{
    UpsampleBlock(u_BloomTexture, first, size, colors);
    [[unroll]] for (int k = 0; k < BLOCK * BLOCK; k++) {
        const ivec2 texel = min(first + ivec2(k % BLOCK, k / BLOCK), size - 1);
        colors[k] = 0.5 * (texelFetch(u_Texture, texel, 0).rgb + colors[k]);
    }
}
