#version 450

// A procedural sky cube (interface only; the body comes with the environment maps).
layout(local_size_x = 32, local_size_y = 32) in;

layout(set = 0, binding = 0) writeonly uniform imageCube o_CubeMap;

layout(push_constant) uniform Uniforms
{
    float Turbidity;
    float Azimuth;
    float Inclination;
} u_Uniforms;

#pragma stage compute
void main()
{
}
