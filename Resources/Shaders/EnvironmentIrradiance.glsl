#version 450

// The irradiance cube of a radiance cube (interface only; the body comes with the environment maps).
layout(local_size_x = 32, local_size_y = 32) in;

layout(set = 0, binding = 0) writeonly uniform imageCube o_IrradianceMap;
layout(set = 0, binding = 1) uniform textureCube u_RadianceMap;
#include "Include/EnvironmentSamplers.glslh"

layout(push_constant) uniform Uniforms
{
    uint Samples;
} u_Uniforms;

#pragma stage compute
void main()
{
}
