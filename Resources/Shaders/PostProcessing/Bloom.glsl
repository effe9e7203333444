#version 450

// The bloom chain. Mode 0 prefilters: a 13-tap downsample of the scene colour through the threshold's soft knee
// (Threshold, ThresholdMinusKnee, DoubleKnee, QuarterOverKnee), so only what passes the threshold carries on.
// Mode 1 is the same 13-tap filter over u_Texture, a view of mip LOD (a halving or, at equal size, a blur). Modes 2
// and 3 are the upsample chain: the mean of u_Texture, the downsample chain's mip of the output's size, and a 9-tap
// tent upsample of u_BloomTexture, the coarser mip (for mode 2 the downsample chain's next, for mode 3 the chain's
// previous result; UpsampleWidth and UpsampleHeight its size, as the image gives it too). Each step halves what the
// coarser levels bring, so the levels' weights sum to 1: the result spreads the light past the threshold instead of
// multiplying it by the number of levels, which washed lit scenes out.
// This program is the downsample (modes 0 and 1, a halving); BloomBlur.glsl the blur, BloomUpsample.glsl the
// upsample.
#pragma stage compute
#include "Include/Post/Bloom.glslh"

void BloomFilter(ivec2 first, ivec2 size, out vec3 colors[BLOCK * BLOCK])
{
    DownsampleBlock(u_Texture, first, size, colors);
    if (u_Params.Mode == 0u) {
        [[unroll]] for (int k = 0; k < BLOCK * BLOCK; k++)
            colors[k] = QuadraticThreshold(min(colors[k], vec3(kLargest)));
    }
}
