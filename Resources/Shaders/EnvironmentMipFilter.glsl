#version 450

// One mip of the filtered environment cube for a roughness (interface only; the body comes with the environment maps).
layout(local_size_x = 32, local_size_y = 32) in;

layout(set = 0, binding = 0) writeonly uniform imageCube outputTexture;
layout(set = 0, binding = 1) uniform textureCube inputTexture;
#include "Include/EnvironmentSamplers.glslh"

layout(push_constant) uniform Uniforms
{
    float Roughness;
} u_Uniforms;

#pragma stage compute
void main()
{
}
