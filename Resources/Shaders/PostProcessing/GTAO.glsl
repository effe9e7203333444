#version 450

// Ground-truth ambient occlusion with a horizon search: for each pixel, a few slices around the view direction,
// each searching both ways along the screen for the highest horizon in the working depth, integrated against the
// pixel's normal projected into the slice. The slice angles and step jitter come from the Hilbert curve index of
// the pixel (the renderer's 64 x 64 lookup) through the R2 sequence, shifted by NoiseIndex. Writes the visibility
// and the depth edges the denoiser keeps.
//
// View space here is x right, y up, z away from the camera (the engine's view z flipped).
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/ScreenData.glslh"

layout(set = 1, binding = 16) uniform texture2D u_WorkingDepth;
layout(set = 1, binding = 17) uniform utexture2D u_HilbertLut;
layout(set = 1, binding = 18) uniform texture2D u_ViewNormal;
layout(set = 1, binding = 19) writeonly uniform uimage2D o_AOwBentNormals;
layout(set = 1, binding = 20) writeonly uniform image2D o_Edges;
layout(set = 1, binding = 21) uniform sampler u_samplerPointClamp;

// The renderer's 80-byte constants, as stored.
layout(push_constant) uniform Constants
{
    vec2 ViewPixelScale;
    float EffectRadius;
    float EffectFalloffRange;
    float RadiusMultiplier;
    float FinalValuePower;
    float DenoiseBlurBeta;
    uint HalfRes;
    float SampleDistributionPower;
    float ThinOccluderCompensation;
    float DepthMIPSamplingOffset;
    int NoiseIndex;
    float ShadowTolerance;
    uint Quality;
    float FarPlane;
    float Blend;
    uint Flag;
    uint Padding0;
    uint Padding1;
    uint Padding2;
} u_Constants;

#pragma stage compute
#include "Include/Post/AOTerm.glslh"
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 16, local_size_y = 16) in;

const float kPi = 3.14159265358979;
const float kHalfPi = 1.57079632679490;

// The view distance at a full-size uv, from the mip of the working depth.
float DepthAt(vec2 uv, int mip)
{
    const ivec2 size = textureSize(u_WorkingDepth, mip);
    return texelFetch(sampler2D(u_WorkingDepth, u_samplerPointClamp), clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1), mip).r;
}

vec3 ViewPosition(vec2 uv, float depth)
{
    return vec3((uv * u_Camera.NdcToViewScale + u_Camera.NdcToViewOffset) * depth, depth);
}

float FastAcos(float x)
{
    const float a = abs(x);
    float result = -0.156583 * a + kHalfPi;
    result *= sqrt(1.0 - a);
    return x >= 0.0 ? result : kPi - result;
}

void main()
{
    const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    const ivec2 outputSize = imageSize(o_AOwBentNormals);
    if (any(greaterThanEqual(pixel, outputSize)))
        return;
    const bool half_ = u_Constants.HalfRes != 0u;
    const vec2 fullSize = u_ScreenData.FullSize;
    const vec2 uv = (vec2(pixel) + 0.5) / vec2(outputSize);
    const ivec2 fullPixel = clamp(ivec2(uv * fullSize), ivec2(0), ivec2(fullSize) - 1);

    const float depth = DepthAt(uv, 0);
    // The depth edges: 1 where a neighbour continues the surface, falling to 0 across a step.
    const vec2 texelUv = 1.0 / vec2(outputSize);
    const vec4 neighbours = vec4(DepthAt(uv - vec2(texelUv.x, 0.0), 0), DepthAt(uv + vec2(texelUv.x, 0.0), 0),
                                 DepthAt(uv - vec2(0.0, texelUv.y), 0), DepthAt(uv + vec2(0.0, texelUv.y), 0));
    const vec4 deltas = abs(neighbours - depth);
    const vec4 edges = clamp(1.25 - deltas / max(depth * 0.011, 1e-6), 0.0, 1.0);
    imageStore(o_Edges, pixel, vec4(PackEdges(edges)));

    const vec3 engineNormal = texelFetch(u_ViewNormal, fullPixel, 0).xyz;
    if (depth >= u_Constants.FarPlane * 0.999 || dot(engineNormal, engineNormal) < 0.25) {
        imageStore(o_AOwBentNormals, pixel, uvec4(EncodeAO(1.0)));
        return;
    }
    const vec3 normal = normalize(engineNormal * vec3(1.0, 1.0, -1.0));
    const vec3 position = ViewPosition(uv, depth);
    const vec3 viewVec = normalize(-position);

    const float radius = max(u_Constants.EffectRadius * u_Constants.RadiusMultiplier, 1e-4);
    const float falloffRange = max(u_Constants.EffectFalloffRange * radius, 1e-4);
    const float falloffFrom = radius * (1.0 - u_Constants.EffectFalloffRange);
    const float falloffMul = -1.0 / falloffRange;
    const float falloffAdd = falloffFrom / falloffRange + 1.0;
    // The radius in uv at this depth, and in full-size pixels.
    const vec2 radiusUv = radius / (abs(u_Camera.NdcToViewScale) * depth);
    const float radiusPixels = radiusUv.x * fullSize.x;
    if (radiusPixels < 1.0) {
        imageStore(o_AOwBentNormals, pixel, uvec4(EncodeAO(1.0)));
        return;
    }

    const uint quality = min(u_Constants.Quality, 3u);
    const int sliceCount = int[](1, 2, 3, 9)[quality];
    const int stepCount = int[](2, 2, 3, 3)[quality];
    const uint hilbert = texelFetch(u_HilbertLut, fullPixel % 64, 0).r + 288u * uint(u_Constants.NoiseIndex % 64);
    const vec2 noise = fract(0.5 + float(hilbert) * vec2(0.75487766624669276, 0.569840290998053266));

    // The slice directions turn by pi / sliceCount from the first: one rotation a slice instead of a sine and a
    // cosine. The mip of a step's reads is the whole part of log2 of its distance in pixels less the sampling
    // offset, read from the exponent of the distance scaled by 2^-offset.
    const vec2 turn = vec2[](vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.5, 0.866025403784439), vec2(0.939692620785908, 0.342020143325669))[quality];
    const float mipScale = exp2(-u_Constants.DepthMIPSamplingOffset);
    const float phi0 = noise.x / float(sliceCount) * kPi;
    vec2 cosSin = vec2(cos(phi0), sin(phi0));
    float visibility = 0.0;
    for (int slice = 0; slice < sliceCount; slice++) {
        const vec3 direction = vec3(cosSin, 0.0);
        cosSin = vec2(cosSin.x * turn.x - cosSin.y * turn.y, cosSin.x * turn.y + cosSin.y * turn.x);
        const vec2 omega = vec2(direction.x, -direction.y) * radiusUv;
        const vec3 orthoDirection = direction - dot(direction, viewVec) * viewVec;
        const vec3 axis = normalize(cross(orthoDirection, viewVec));
        const vec3 projectedNormal = normal - axis * dot(normal, axis);
        const float projectedLength = length(projectedNormal);
        if (projectedLength < 1e-4)
            continue;
        const float signNormal = sign(dot(orthoDirection, projectedNormal));
        const float cosNormal = clamp(dot(projectedNormal, viewVec) / projectedLength, -1.0, 1.0);
        const float n = signNormal * FastAcos(cosNormal);
        const float sinN = sin(n);
        // cos(n + pi / 2) and cos(n - pi / 2).
        const float lowHorizon0 = -sinN, lowHorizon1 = sinN;
        float horizon0 = lowHorizon0, horizon1 = lowHorizon1;

        for (int step = 0; step < stepCount; step++) {
            float s = (float(step) + fract(noise.y + float(step) * 0.618034)) / float(stepCount);
            s = pow(s, u_Constants.SampleDistributionPower);
            // At least a pixel away from the centre.
            vec2 offset = s * omega;
            const float offsetPixels = length(offset * fullSize);
            if (offsetPixels < 1.0)
                offset *= 1.0 / max(offsetPixels, 1e-4);
            const float mipDistance = max(offsetPixels, 1.0) * mipScale;
            const int mip = clamp((floatBitsToInt(mipDistance) >> 23) - 127, 0, 4);
            const vec2 uv0 = uv + offset, uv1 = uv - offset;
            const vec3 delta0 = ViewPosition(uv0, DepthAt(uv0, mip)) - position;
            const vec3 delta1 = ViewPosition(uv1, DepthAt(uv1, mip)) - position;
            const float distance0 = length(delta0), distance1 = length(delta1);
            const float weight0 = clamp(distance0 * falloffMul + falloffAdd, 0.0, 1.0);
            const float weight1 = clamp(distance1 * falloffMul + falloffAdd, 0.0, 1.0);
            const float cos0 = mix(lowHorizon0, dot(delta0, viewVec) / max(distance0, 1e-6), weight0);
            const float cos1 = mix(lowHorizon1, dot(delta1, viewVec) / max(distance1, 1e-6), weight1);
            horizon0 = max(horizon0, cos0);
            horizon1 = max(horizon1, cos1);
        }

        float h0 = -FastAcos(horizon1);
        float h1 = FastAcos(horizon0);
        h0 = n + clamp(h0 - n, -kHalfPi, kHalfPi);
        h1 = n + clamp(h1 - n, -kHalfPi, kHalfPi);
        const float arc0 = (cosNormal + 2.0 * h0 * sinN - cos(2.0 * h0 - n)) / 4.0;
        const float arc1 = (cosNormal + 2.0 * h1 * sinN - cos(2.0 * h1 - n)) / 4.0;
        visibility += projectedLength * (arc0 + arc1);
    }
    visibility /= float(sliceCount);
    visibility = pow(max(visibility, 0.0), u_Constants.FinalValuePower);
    visibility = max(visibility, 0.03);
    imageStore(o_AOwBentNormals, pixel, uvec4(EncodeAO(visibility)));
}
