#version 450

// An equirectangular image onto the six faces of a cube map (interface only; the body comes with the environment maps).
layout(local_size_x = 32, local_size_y = 32) in;

layout(set = 0, binding = 0) writeonly uniform imageCube o_CubeMap;
layout(set = 0, binding = 1) uniform texture2D u_EquirectangularTex;
#include "Include/EnvironmentSamplers.glslh"

#pragma stage compute
void main()
{
}
