#version 450

// The bloom chain. Mode 0 prefilters: a 13-tap downsample of the scene colour through the threshold's soft knee
// (Threshold, ThresholdMinusKnee, DoubleKnee, QuarterOverKnee), so only what passes the threshold carries on.
// Mode 1 is the same 13-tap filter over mip LOD of u_Texture (a halving or, at equal size, a blur). Mode 2 starts
// the upsample chain: the mean of mip LOD and a 9-tap tent upsample of mip LOD + 1 of u_Texture; mode 3 the mean
// of mip LOD of u_Texture and the tent upsample of u_BloomTexture, the chain's previous, coarser result
// (UpsampleWidth and UpsampleHeight its size). Each step halves what the coarser levels bring, so the levels'
// weights sum to 1: the result spreads the light past the threshold instead of multiplying it by the number of
// levels, which washed lit scenes out.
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
    float LOD;
    uint Mode; // 0 prefilter, 1 downsample, 2 first upsample, 3 upsample
} u_Params;

#pragma stage compute
#include "Include/Post/Fetch.glslh"
// 64 invocations a group: the CPU rasteriser runs a group's invocations in SIMD rows of 8 and pays a fixed cost
// per group, which 16-invocation groups made most of the chain's time.
layout(local_size_x = 8, local_size_y = 8) in;

const float kLargest = 65000.0;

vec3 Downsample13(texture2D source, vec2 uv, int lod)
{
    const vec2 t = 1.0 / vec2(textureSize(source, lod));
    const vec3 a = SampleBilinear(source, uv + t * vec2(-2.0, -2.0), lod).rgb;
    const vec3 b = SampleBilinear(source, uv + t * vec2(0.0, -2.0), lod).rgb;
    const vec3 c = SampleBilinear(source, uv + t * vec2(2.0, -2.0), lod).rgb;
    const vec3 d = SampleBilinear(source, uv + t * vec2(-1.0, -1.0), lod).rgb;
    const vec3 e = SampleBilinear(source, uv + t * vec2(1.0, -1.0), lod).rgb;
    const vec3 f = SampleBilinear(source, uv + t * vec2(-2.0, 0.0), lod).rgb;
    const vec3 g = SampleBilinear(source, uv, lod).rgb;
    const vec3 h = SampleBilinear(source, uv + t * vec2(2.0, 0.0), lod).rgb;
    const vec3 i = SampleBilinear(source, uv + t * vec2(-1.0, 1.0), lod).rgb;
    const vec3 j = SampleBilinear(source, uv + t * vec2(1.0, 1.0), lod).rgb;
    const vec3 k = SampleBilinear(source, uv + t * vec2(-2.0, 2.0), lod).rgb;
    const vec3 l = SampleBilinear(source, uv + t * vec2(0.0, 2.0), lod).rgb;
    const vec3 m = SampleBilinear(source, uv + t * vec2(2.0, 2.0), lod).rgb;
    return (d + e + i + j) * 0.125 + (a + b + g + f) * 0.03125 + (b + c + h + g) * 0.03125 + (f + g + l + k) * 0.03125 +
           (g + h + m + l) * 0.03125;
}

vec3 UpsampleTent(texture2D source, vec2 uv, int lod, vec2 texel)
{
    vec3 sum = SampleBilinear(source, uv, lod).rgb * 4.0;
    sum += (SampleBilinear(source, uv + texel * vec2(-1.0, 0.0), lod).rgb + SampleBilinear(source, uv + texel * vec2(1.0, 0.0), lod).rgb +
            SampleBilinear(source, uv + texel * vec2(0.0, -1.0), lod).rgb + SampleBilinear(source, uv + texel * vec2(0.0, 1.0), lod).rgb) * 2.0;
    sum += SampleBilinear(source, uv + texel * vec2(-1.0, -1.0), lod).rgb + SampleBilinear(source, uv + texel * vec2(1.0, -1.0), lod).rgb +
           SampleBilinear(source, uv + texel * vec2(-1.0, 1.0), lod).rgb + SampleBilinear(source, uv + texel * vec2(1.0, 1.0), lod).rgb;
    return sum / 16.0;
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
    const ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
    const ivec2 size = imageSize(o_Image);
    if (any(greaterThanEqual(texel, size)))
        return;
    const vec2 uv = (vec2(texel) + 0.5) / vec2(size);
    const int lod = int(u_Params.LOD);
    vec3 color;
    if (u_Params.Mode == 0u) {
        color = QuadraticThreshold(min(Downsample13(u_Texture, uv, 0), vec3(kLargest)));
    } else if (u_Params.Mode == 1u) {
        color = Downsample13(u_Texture, uv, lod);
    } else if (u_Params.Mode == 2u) {
        const int coarser = min(lod + 1, textureQueryLevels(u_Texture) - 1);
        const vec2 coarserTexel = 1.0 / vec2(textureSize(u_Texture, coarser));
        color = 0.5 * (SampleBilinear(u_Texture, uv, lod).rgb + UpsampleTent(u_Texture, uv, coarser, coarserTexel));
    } else {
        const vec2 upsampleTexel = 1.0 / max(vec2(u_Params.UpsampleWidth, u_Params.UpsampleHeight), vec2(1.0));
        color = 0.5 * (SampleBilinear(u_Texture, uv, lod).rgb + UpsampleTent(u_BloomTexture, uv, 0, upsampleTexel));
    }
    imageStore(o_Image, texel, vec4(max(color, vec3(0.0)), 1.0));
}
