#version 450

// The irradiance cube of a radiance cube, divided by pi (a constant radiance gives the same constant): the
// cosine-weighted mean of the radiance over each texel's hemisphere, from Samples Hammersley directions, each
// read from the mip whose texels cover the sample's solid angle.
layout(local_size_x = 32, local_size_y = 32) in;

layout(set = 0, binding = 0) writeonly uniform imageCube o_IrradianceMap;
layout(set = 0, binding = 1) uniform textureCube u_RadianceMap;
#include "Include/EnvironmentSamplers.glslh"
#include "Include/EnvironmentSampling.glslh"

layout(push_constant) uniform Uniforms
{
    uint Samples;
} u_Uniforms;

const float PI = 3.14159265359;

#pragma stage compute
void main()
{
    const uvec3 texel = gl_GlobalInvocationID;
    const ivec2 size = imageSize(o_IrradianceMap);
    if (texel.x >= uint(size.x) || texel.y >= uint(size.y))
        return;
    const vec3 n = CubeFaceDirection(texel, vec2(size));
    const mat3 frame = FrameAround(n);
    const uint count = max(u_Uniforms.Samples, 1u);
    const float radianceSize = float(textureSize(samplerCube(u_RadianceMap, r_LinearSampler), 0).x);
    const float maxLod = float(textureQueryLevels(samplerCube(u_RadianceMap, r_LinearSampler)) - 1);
    const float texelSolidAngle = 4.0 * PI / (6.0 * radianceSize * radianceSize);

    vec3 sum = vec3(0.0);
    for (uint i = 0u; i < count; i++) {
        // Cosine-weighted: the pdf cancels the cosine, leaving the plain mean.
        const vec2 xi = Hammersley(i, count);
        const float phi = 2.0 * PI * xi.x;
        const float cosTheta = sqrt(1.0 - xi.y);
        const float sinTheta = sqrt(xi.y);
        const vec3 l = frame * vec3(sinTheta * cos(phi), sinTheta * sin(phi), cosTheta);
        const float pdf = max(cosTheta, 1e-4) / PI;
        const float lod = clamp(0.5 * log2(1.0 / (float(count) * pdf * texelSolidAngle)) + 1.0, 0.0, maxLod);
        sum += textureLod(samplerCube(u_RadianceMap, r_LinearSampler), l, lod).rgb;
    }
    imageStore(o_IrradianceMap, ivec3(texel), vec4(sum / float(count), 1.0));
}
