#version 450

// One mip of the filtered radiance cube: the GGX-prefiltered radiance for the push constant's roughness, with
// the view along the normal. The lobe is importance-sampled, each sample read from the unfiltered cube's mip
// whose texels cover the sample's solid angle, so few samples give a smooth result.
layout(local_size_x = 32, local_size_y = 32) in;

layout(set = 0, binding = 0) writeonly uniform imageCube outputTexture;
layout(set = 0, binding = 1) uniform textureCube inputTexture;
#include "Include/EnvironmentSamplers.glslh"
#include "Include/EnvironmentSampling.glslh"

layout(push_constant) uniform Uniforms
{
    float Roughness;
} u_Uniforms;

const float PI = 3.14159265359;
const uint SampleCount = 128u;

// A half vector of the GGX distribution for alpha = roughness squared, in tangent space.
vec3 SampleGGX(vec2 xi, float alpha)
{
    const float phi = 2.0 * PI * xi.x;
    const float cosTheta = sqrt((1.0 - xi.y) / (1.0 + (alpha * alpha - 1.0) * xi.y));
    const float sinTheta = sqrt(1.0 - cosTheta * cosTheta);
    return vec3(sinTheta * cos(phi), sinTheta * sin(phi), cosTheta);
}

float DistributionGGX(float cosTheta, float alpha)
{
    const float a2 = alpha * alpha;
    const float d = cosTheta * cosTheta * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

#pragma stage compute
void main()
{
    const uvec3 texel = gl_GlobalInvocationID;
    const ivec2 size = imageSize(outputTexture);
    if (texel.x >= uint(size.x) || texel.y >= uint(size.y))
        return;
    const vec3 n = CubeFaceDirection(texel, vec2(size));
    const float alpha = max(u_Uniforms.Roughness * u_Uniforms.Roughness, 1e-4);
    const mat3 frame = FrameAround(n);
    const float inputSize = float(textureSize(samplerCube(inputTexture, r_LinearSampler), 0).x);
    const float maxLod = float(textureQueryLevels(samplerCube(inputTexture, r_LinearSampler)) - 1);
    const float texelSolidAngle = 4.0 * PI / (6.0 * inputSize * inputSize);

    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (uint i = 0u; i < SampleCount; i++) {
        const vec3 h = frame * SampleGGX(Hammersley(i, SampleCount), alpha);
        const vec3 l = reflect(-n, h);
        const float nDotL = dot(n, l);
        if (nDotL <= 0.0)
            continue;
        // With v = n the pdf of l is D(h) / 4.
        const float nDotH = max(dot(n, h), 0.0);
        const float pdf = DistributionGGX(nDotH, alpha) * 0.25;
        const float sampleSolidAngle = 1.0 / (float(SampleCount) * pdf + 1e-6);
        const float lod = clamp(0.5 * log2(sampleSolidAngle / texelSolidAngle) + 1.0, 0.0, maxLod);
        sum += textureLod(samplerCube(inputTexture, r_LinearSampler), l, lod).rgb * nDotL;
        weight += nDotL;
    }
    imageStore(outputTexture, ivec3(texel), vec4(sum / max(weight, 1e-6), 1.0));
}
