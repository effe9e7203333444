#version 450

// A procedural sky cube after the Preetham daylight model: the Perez distribution of luminance and chromaticity
// for the turbidity and the sun's place, converted to linear RGB and scaled so that the zenith of a clear noon
// sky is about 1.
//
// Angles, in radians: Azimuth turns the sun about +Y, 0 putting it on +Z and pi / 2 on +X; Inclination is the
// sun's height above the horizon, 0 on the horizon and pi / 2 at the zenith. The sun's direction (towards it)
// is (cos(Inclination) sin(Azimuth), sin(Inclination), cos(Inclination) cos(Azimuth)). Below the horizon the
// sky is mirrored in the horizon and darkened towards the nadir.
layout(local_size_x = 32, local_size_y = 32) in;

layout(set = 0, binding = 0) writeonly uniform imageCube o_CubeMap;
#include "Include/EnvironmentSampling.glslh"

layout(push_constant) uniform Uniforms
{
    float Turbidity;
    float Azimuth;
    float Inclination;
} u_Uniforms;

const float PI = 3.14159265359;
const float LuminanceScale = 0.1;

// The Perez function for coefficients A..E at zenith angle theta and angle gamma from the sun.
float Perez(float theta, float gamma, float A, float B, float C, float D, float E)
{
    const float cosGamma = cos(gamma);
    return (1.0 + A * exp(B / max(cos(theta), 0.01))) * (1.0 + C * exp(D * gamma) + E * cosGamma * cosGamma);
}

vec3 SkyRadiance(vec3 direction, vec3 sun, float turbidity, float sunZenith)
{
    const float T = turbidity;
    const float T2 = T * T;
    const float s = sunZenith, s2 = s * s, s3 = s2 * s;
    const float chi = (4.0 / 9.0 - T / 120.0) * (PI - 2.0 * s);
    const float zenithY = max((4.0453 * T - 4.9710) * tan(chi) - 0.2155 * T + 2.4192, 0.0);
    const float zenithX = T2 * (0.00166 * s3 - 0.00375 * s2 + 0.00209 * s) +
                          T * (-0.02903 * s3 + 0.06377 * s2 - 0.03202 * s + 0.00394) +
                          (0.11693 * s3 - 0.21196 * s2 + 0.06052 * s + 0.25886);
    const float zenithYc = T2 * (0.00275 * s3 - 0.00610 * s2 + 0.00317 * s) +
                           T * (-0.04214 * s3 + 0.08970 * s2 - 0.04153 * s + 0.00516) +
                           (0.15346 * s3 - 0.26756 * s2 + 0.06670 * s + 0.26688);

    const vec3 up = vec3(0.0, 1.0, 0.0);
    const float theta = acos(clamp(dot(direction, up), 0.0, 1.0));
    const float gamma = acos(clamp(dot(direction, sun), -1.0, 1.0));

    const float Y = zenithY * Perez(theta, gamma, 0.1787 * T - 1.4630, -0.3554 * T + 0.4275, -0.0227 * T + 5.3251,
                                    0.1206 * T - 2.5771, -0.0670 * T + 0.3703) /
                    Perez(0.0, s, 0.1787 * T - 1.4630, -0.3554 * T + 0.4275, -0.0227 * T + 5.3251, 0.1206 * T - 2.5771,
                          -0.0670 * T + 0.3703);
    const float x = zenithX * Perez(theta, gamma, -0.0193 * T - 0.2592, -0.0665 * T + 0.0008, -0.0004 * T + 0.2125,
                                    -0.0641 * T - 0.8989, -0.0033 * T + 0.0452) /
                    Perez(0.0, s, -0.0193 * T - 0.2592, -0.0665 * T + 0.0008, -0.0004 * T + 0.2125, -0.0641 * T - 0.8989,
                          -0.0033 * T + 0.0452);
    const float y = zenithYc * Perez(theta, gamma, -0.0167 * T - 0.2608, -0.0950 * T + 0.0092, -0.0079 * T + 0.2102,
                                     -0.0441 * T - 1.6537, -0.0109 * T + 0.0529) /
                    Perez(0.0, s, -0.0167 * T - 0.2608, -0.0950 * T + 0.0092, -0.0079 * T + 0.2102, -0.0441 * T - 1.6537,
                          -0.0109 * T + 0.0529);

    // Yxy to XYZ to linear sRGB primaries.
    const float luminance = Y * LuminanceScale;
    const float safeY = max(y, 1e-4);
    const vec3 XYZ = vec3(x * luminance / safeY, luminance, (1.0 - x - y) * luminance / safeY);
    const vec3 rgb = mat3(3.2404542, -0.9692660, 0.0556434, -1.5371385, 1.8760108, -0.2040259, -0.4985314, 0.0415560,
                          1.0572252) * XYZ;
    return max(rgb, vec3(0.0));
}

#pragma stage compute
void main()
{
    const uvec3 texel = gl_GlobalInvocationID;
    const ivec2 size = imageSize(o_CubeMap);
    if (texel.x >= uint(size.x) || texel.y >= uint(size.y))
        return;
    const vec3 direction = CubeFaceDirection(texel, vec2(size));
    const float turbidity = clamp(u_Uniforms.Turbidity, 1.7, 10.0);
    const float inclination = clamp(u_Uniforms.Inclination, 0.0, PI * 0.5);
    const vec3 sun = vec3(cos(inclination) * sin(u_Uniforms.Azimuth), sin(inclination),
                          cos(inclination) * cos(u_Uniforms.Azimuth));
    const float sunZenith = PI * 0.5 - inclination;
    // Below the horizon: the sky mirrored in the horizon, fading to a fifth at the nadir.
    vec3 color = SkyRadiance(vec3(direction.x, abs(direction.y), direction.z), sun, turbidity, sunZenith);
    if (direction.y < 0.0)
        color *= mix(1.0, 0.2, -direction.y);
    imageStore(o_CubeMap, ivec3(texel), vec4(min(color, vec3(65000.0)), 1.0));
}
