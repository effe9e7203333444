#version 450

// The bloom chain. Mode 0 prefilters: a 13-tap downsample of the scene colour through the threshold's soft knee
// (Threshold, ThresholdMinusKnee, DoubleKnee, QuarterOverKnee), so only what passes the threshold carries on.
// Mode 1 is the same 13-tap filter over u_Texture, a view of mip LOD (a halving or, at equal size, a blur). Modes 2
// and 3 are the upsample chain: the mean of u_Texture, the downsample chain's mip of the output's size, and a 9-tap
// tent upsample of u_BloomTexture, the coarser mip (for mode 2 the downsample chain's next, for mode 3 the chain's
// previous result; UpsampleWidth and UpsampleHeight its size, as the image gives it too). Each step halves what the
// coarser levels bring, so the levels' weights sum to 1: the result spreads the light past the threshold instead of
// multiplying it by the number of levels, which washed lit scenes out.
// The material of one stage: its destination mip and its sources.
layout(set = 0, binding = 0) writeonly uniform image2D o_Image;
layout(set = 0, binding = 1) uniform texture2D u_Texture;
layout(set = 0, binding = 2) uniform texture2D u_BloomTexture;

layout(push_constant) uniform Params
{
    float Threshold;
    float ThresholdMinusKnee;
    float DoubleKnee;
    float QuarterOverKnee;
    float UpsampleWidth;
    float UpsampleHeight;
    float Unused0;
    float Unused1;
    float LOD; // the mip the material's view shows, for the record: the program reads the view's mip 0
    uint Mode; // 0 prefilter, 1 downsample, 2 first upsample, 3 upsample
} u_Params;

#pragma stage compute
#extension GL_EXT_control_flow_attributes : require
#include "Include/Post/Fetch.glslh"
// 64 invocations a group, each writing a block of BLOCK x BLOCK texels: the CPU rasteriser runs a group's
// invocations in SIMD rows of 8 and pays for every texel read, so neighbouring outputs share the texels under
// their filters in registers instead of reading them again. Every read is of mip 0 of a view of one mip, which the
// device reads faster than a mip chosen per read.
layout(local_size_x = 8, local_size_y = 8) in;
#define BLOCK 4

const float kLargest = 65000.0;

// Along one axis, the texels a block's filters read: the 13-tap filter's 6 texels per output, the outputs about two
// texels apart (at most 2.25 where an odd mip of 4 or more halves, under 2 from the scene colour to the chain's
// larger first mip), so 6 and at most 7 more; the tent's 4 texels per output, its outputs at most half a texel
// apart; the blur's 5 taps per output, a texel apart.
#define DOWN_WINDOW 13
#define TENT_WINDOW 6
#define BLUR_WINDOW (BLOCK + 4)

// Where the filters of a block's outputs lie along one axis of the source: each output's base texel (below its
// filter's centre position, as a bilinear read takes it) as an offset from the first output's, and its fraction.
struct BlockAxis {
    int First; // the first output's base texel
    int Offset[BLOCK];
    float Fraction[BLOCK];
};

BlockAxis AxisOf(int firstOutput, float outputSize, float sourceSize)
{
    BlockAxis axis;
    [[unroll]] for (int k = 0; k < BLOCK; k++) {
        const float position = (float(firstOutput + k) + 0.5) / outputSize * sourceSize - 0.5;
        const int base = int(floor(position));
        if (k == 0)
            axis.First = base;
        axis.Offset[k] = base - axis.First;
        axis.Fraction[k] = position - float(base);
    }
    return axis;
}

// The 13-tap downsample is thirteen bilinear taps at whole-texel offsets -2 to 2 that share one fraction: taps at
// even offsets weighted 1, 2, 1 along each axis and taps at odd offsets 2, 2, so the filter is the sum of two
// separable ones over the 6 texels under it: EvenWeight x EvenWeight + OddWeight x OddWeight, over 32. `d` is the
// texel's index under the filter, 0 to 5 (outside it nothing).
float EvenWeight(int d, float f)
{
    const float w = (d & 1) == 0 ? 1.0 - f : f;
    return (d < 0 || d > 5) ? 0.0 : ((d == 2 || d == 3) ? 2.0 * w : w);
}

float OddWeight(int d, float f)
{
    const float w = (d & 1) == 1 ? 1.0 - f : f;
    return (d < 1 || d > 4) ? 0.0 : 2.0 * w;
}

// The 3 x 3 tent of bilinear taps one texel apart (weights 1, 2, 1 along each axis, over 16), over its 4 texels.
float TentWeight(int d, float f)
{
    return d == 0 ? 1.0 - f : d == 1 ? 2.0 - f : d == 2 ? 1.0 + f : d == 3 ? f : 0.0;
}

// The 13-tap downsample of the block at `first` of an output of `outputSize` over mip `lod` of `source`, each
// source texel read once, the reads clamped to the mip's edge.
void DownsampleBlock(texture2D source, ivec2 first, ivec2 outputSize, out vec3 result[BLOCK * BLOCK])
{
    const ivec2 size = textureSize(source, 0);
    const BlockAxis ax = AxisOf(first.x, float(outputSize.x), float(size.x));
    const BlockAxis ay = AxisOf(first.y, float(outputSize.y), float(size.y));
    float even[BLOCK][DOWN_WINDOW], odd[BLOCK][DOWN_WINDOW];
    int columns[DOWN_WINDOW];
    [[unroll]] for (int i = 0; i < DOWN_WINDOW; i++) {
        columns[i] = clamp(ax.First - 2 + i, 0, size.x - 1);
        [[unroll]] for (int k = 0; k < BLOCK; k++) {
            even[k][i] = EvenWeight(i - ax.Offset[k], ax.Fraction[k]);
            odd[k][i] = OddWeight(i - ax.Offset[k], ax.Fraction[k]);
        }
    }
    [[unroll]] for (int k = 0; k < BLOCK * BLOCK; k++)
        result[k] = vec3(0.0);
    [[unroll]] for (int j = 0; j < DOWN_WINDOW; j++) {
        const int row = clamp(ay.First - 2 + j, 0, size.y - 1);
        vec3 evenSum[BLOCK], oddSum[BLOCK];
        [[unroll]] for (int k = 0; k < BLOCK; k++) {
            evenSum[k] = vec3(0.0);
            oddSum[k] = vec3(0.0);
        }
        [[unroll]] for (int i = 0; i < DOWN_WINDOW; i++) {
            const vec3 texel = texelFetch(source, ivec2(columns[i], row), 0).rgb;
            [[unroll]] for (int k = 0; k < BLOCK; k++) {
                evenSum[k] += even[k][i] * texel;
                oddSum[k] += odd[k][i] * texel;
            }
        }
        [[unroll]] for (int ky = 0; ky < BLOCK; ky++) {
            const float e = EvenWeight(j - ay.Offset[ky], ay.Fraction[ky]) / 32.0;
            const float o = OddWeight(j - ay.Offset[ky], ay.Fraction[ky]) / 32.0;
            [[unroll]] for (int kx = 0; kx < BLOCK; kx++)
                result[ky * BLOCK + kx] += e * evenSum[kx] + o * oddSum[kx];
        }
    }
}

// The same filter over an equal-sized mip: every tap's centre falls on a texel, so each tap is that texel (the
// even taps' texels weighted 1, 2, 1 along each axis, the odd ones' 2, 2, over 32).
void BlurBlock(texture2D source, ivec2 first, out vec3 result[BLOCK * BLOCK])
{
    const ivec2 size = textureSize(source, 0);
    const float evenTaps[5] = float[](1.0, 0.0, 2.0, 0.0, 1.0);
    const float oddTaps[5] = float[](0.0, 2.0, 0.0, 2.0, 0.0);
    int columns[BLUR_WINDOW];
    [[unroll]] for (int i = 0; i < BLUR_WINDOW; i++)
        columns[i] = clamp(first.x - 2 + i, 0, size.x - 1);
    [[unroll]] for (int k = 0; k < BLOCK * BLOCK; k++)
        result[k] = vec3(0.0);
    [[unroll]] for (int j = 0; j < BLUR_WINDOW; j++) {
        const int row = clamp(first.y - 2 + j, 0, size.y - 1);
        vec3 texels[BLUR_WINDOW];
        [[unroll]] for (int i = 0; i < BLUR_WINDOW; i++)
            texels[i] = texelFetch(source, ivec2(columns[i], row), 0).rgb;
        [[unroll]] for (int kx = 0; kx < BLOCK; kx++) {
            const vec3 evenSum = texels[kx] + 2.0 * texels[kx + 2] + texels[kx + 4];
            const vec3 oddSum = 2.0 * (texels[kx + 1] + texels[kx + 3]);
            [[unroll]] for (int ky = 0; ky < BLOCK; ky++) {
                const int d = j - ky; // the row's tap offset from the output's, plus 2
                if (d >= 0 && d <= 4)
                    result[ky * BLOCK + kx] += (evenTaps[d] * evenSum + oddTaps[d] * oddSum) / 32.0;
            }
        }
    }
}

// The tent upsample of the block at `first` of an output of `outputSize` from mip `lod` of `source`.
void UpsampleBlock(texture2D source, ivec2 first, ivec2 outputSize, out vec3 result[BLOCK * BLOCK])
{
    const ivec2 size = textureSize(source, 0);
    const BlockAxis ax = AxisOf(first.x, float(outputSize.x), float(size.x));
    const BlockAxis ay = AxisOf(first.y, float(outputSize.y), float(size.y));
    float weights[BLOCK][TENT_WINDOW];
    int columns[TENT_WINDOW];
    [[unroll]] for (int i = 0; i < TENT_WINDOW; i++) {
        columns[i] = clamp(ax.First - 1 + i, 0, size.x - 1);
        [[unroll]] for (int k = 0; k < BLOCK; k++)
            weights[k][i] = TentWeight(i - ax.Offset[k], ax.Fraction[k]);
    }
    [[unroll]] for (int k = 0; k < BLOCK * BLOCK; k++)
        result[k] = vec3(0.0);
    [[unroll]] for (int j = 0; j < TENT_WINDOW; j++) {
        const int row = clamp(ay.First - 1 + j, 0, size.y - 1);
        vec3 sums[BLOCK];
        [[unroll]] for (int k = 0; k < BLOCK; k++)
            sums[k] = vec3(0.0);
        [[unroll]] for (int i = 0; i < TENT_WINDOW; i++) {
            const vec3 texel = texelFetch(source, ivec2(columns[i], row), 0).rgb;
            [[unroll]] for (int k = 0; k < BLOCK; k++)
                sums[k] += weights[k][i] * texel;
        }
        [[unroll]] for (int ky = 0; ky < BLOCK; ky++) {
            const float w = TentWeight(j - ay.Offset[ky], ay.Fraction[ky]) / 16.0;
            [[unroll]] for (int kx = 0; kx < BLOCK; kx++)
                result[ky * BLOCK + kx] += w * sums[kx];
        }
    }
}

// The soft knee: below Threshold - Knee nothing, a quadratic ramp over the knee, linear past it.
vec3 QuadraticThreshold(vec3 color)
{
    const float brightness = max(max(color.r, color.g), color.b);
    float ramp = 0.0;
    if (u_Params.DoubleKnee > 0.0) {
        ramp = clamp(brightness - u_Params.ThresholdMinusKnee, 0.0, u_Params.DoubleKnee);
        ramp = u_Params.QuarterOverKnee * ramp * ramp;
    }
    return color * (max(ramp, brightness - u_Params.Threshold) / max(brightness, 1e-4));
}

void main()
{
    const ivec2 first = ivec2(gl_GlobalInvocationID.xy) * BLOCK;
    const ivec2 size = imageSize(o_Image);
    if (any(greaterThanEqual(first, size)))
        return;
    vec3 colors[BLOCK * BLOCK];
    // One copy of each filter: the device runs every side of a branch its invocations could take.
    const bool blur = u_Params.Mode == 1u && textureSize(u_Texture, 0) == size;
    if (u_Params.Mode < 2u && !blur) {
        DownsampleBlock(u_Texture, first, size, colors);
        if (u_Params.Mode == 0u) {
            [[unroll]] for (int k = 0; k < BLOCK * BLOCK; k++)
                colors[k] = QuadraticThreshold(min(colors[k], vec3(kLargest)));
        }
    } else if (blur) {
        BlurBlock(u_Texture, first, colors);
    } else {
        UpsampleBlock(u_BloomTexture, first, size, colors);
        [[unroll]] for (int k = 0; k < BLOCK * BLOCK; k++) {
            const ivec2 texel = min(first + ivec2(k % BLOCK, k / BLOCK), size - 1);
            colors[k] = 0.5 * (texelFetch(u_Texture, texel, 0).rgb + colors[k]);
        }
    }
    [[unroll]] for (int k = 0; k < BLOCK * BLOCK; k++) {
        const ivec2 texel = first + ivec2(k % BLOCK, k / BLOCK);
        if (all(lessThan(texel, size)))
            imageStore(o_Image, texel, vec4(max(colors[k], vec3(0.0)), 1.0));
    }
}
