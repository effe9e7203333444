#version 450

// The bloom chain. Mode 0 prefilters: a 13-tap downsample of the scene colour through the threshold's soft knee
// (Threshold, ThresholdMinusKnee, DoubleKnee, QuarterOverKnee), so only what passes the threshold carries on.
// Mode 1 is the same 13-tap filter over mip LOD of u_Texture (a halving or, at equal size, a blur). Mode 2 starts
// the upsample chain: the mean of mip LOD and a 9-tap tent upsample of mip LOD + 1 of u_Texture; mode 3 the mean
// of mip LOD of u_Texture and the tent upsample of u_BloomTexture, the chain's previous, coarser result
// (UpsampleWidth and UpsampleHeight its size, as the image gives it too). Each step halves what the coarser levels
// bring, so the levels' weights sum to 1: the result spreads the light past the threshold instead of multiplying it
// by the number of levels, which washed lit scenes out.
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

// The filters' bilinear taps lie whole texels apart, so they share one fractional position: each texel under
// them is read once, and each tap is the same blend of its four as a bilinear read of its own would make.
struct Footprint {
    ivec2 Base; // the texel below and left of the centre position
    vec2 Fraction;
};

Footprint FootprintAt(vec2 uv, ivec2 size)
{
    const vec2 position = uv * vec2(size) - 0.5;
    Footprint footprint;
    footprint.Base = ivec2(floor(position));
    footprint.Fraction = position - vec2(footprint.Base);
    return footprint;
}

vec3 Bilinear(vec3 a, vec3 b, vec3 c, vec3 d, vec2 f)
{
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

// The N x N texels of `source` from FIRST texels left of and above the footprint's base, into texels[N * N], and
// the bilinear tap at whole-texel offset (ox, oy) from the base over them.
#define FETCH_TEXELS(N, FIRST)                                                                                         \
    const ivec2 size = textureSize(source, lod);                                                                      \
    const Footprint footprint = FootprintAt(uv, size);                                                                \
    vec3 texels[N * N];                                                                                               \
    for (int y = 0; y < N; y++)                                                                                       \
        for (int x = 0; x < N; x++)                                                                                   \
            texels[y * N + x] =                                                                                       \
                texelFetch(source, clamp(footprint.Base + ivec2(x, y) - FIRST, ivec2(0), size - 1), lod).rgb;
#define TAP(N, FIRST, ox, oy)                                                                                          \
    Bilinear(texels[(oy + FIRST) * N + ox + FIRST], texels[(oy + FIRST) * N + ox + FIRST + 1],                        \
             texels[(oy + FIRST + 1) * N + ox + FIRST], texels[(oy + FIRST + 1) * N + ox + FIRST + 1],                \
             footprint.Fraction)

// 13 bilinear taps at whole-texel offsets from -2 to 2, over the 6 x 6 texels they cover.
vec3 Downsample13(texture2D source, vec2 uv, int lod)
{
    FETCH_TEXELS(6, 2)
    const vec3 a = TAP(6, 2, -2, -2), b = TAP(6, 2, 0, -2), c = TAP(6, 2, 2, -2);
    const vec3 d = TAP(6, 2, -1, -1), e = TAP(6, 2, 1, -1);
    const vec3 ff = TAP(6, 2, -2, 0), g = TAP(6, 2, 0, 0), h = TAP(6, 2, 2, 0);
    const vec3 i = TAP(6, 2, -1, 1), j = TAP(6, 2, 1, 1);
    const vec3 k = TAP(6, 2, -2, 2), l = TAP(6, 2, 0, 2), m = TAP(6, 2, 2, 2);
    return (d + e + i + j) * 0.125 + (a + b + g + ff) * 0.03125 + (b + c + h + g) * 0.03125 + (ff + g + l + k) * 0.03125 +
           (g + h + m + l) * 0.03125;
}

// The 3 x 3 tent of bilinear taps one texel of `source` apart, over the 4 x 4 texels they cover.
vec3 UpsampleTent(texture2D source, vec2 uv, int lod)
{
    FETCH_TEXELS(4, 1)
    vec3 sum = TAP(4, 1, 0, 0) * 4.0;
    sum += (TAP(4, 1, -1, 0) + TAP(4, 1, 1, 0) + TAP(4, 1, 0, -1) + TAP(4, 1, 0, 1)) * 2.0;
    sum += TAP(4, 1, -1, -1) + TAP(4, 1, 1, -1) + TAP(4, 1, -1, 1) + TAP(4, 1, 1, 1);
    return sum / 16.0;
}
#undef TAP
#undef FETCH_TEXELS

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
        color = 0.5 * (SampleBilinear(u_Texture, uv, lod).rgb + UpsampleTent(u_Texture, uv, coarser));
    } else {
        color = 0.5 * (SampleBilinear(u_Texture, uv, lod).rgb + UpsampleTent(u_BloomTexture, uv, 0));
    }
    imageStore(o_Image, texel, vec4(max(color, vec3(0.0)), 1.0));
}
