#version 450

// One mip and blur direction of the pre-convolved colour pyramid (interface only: its body comes with the reflections).
layout(set = 0, binding = 0) writeonly uniform image2D o_Image;
layout(set = 0, binding = 1) uniform texture2D u_Input;

layout(push_constant) uniform Params
{
    uint PrevLod;
    uint Mode; // 0 copy, 1 and 2 the blur directions
} u_Params;

#pragma stage compute
layout(local_size_x = 16, local_size_y = 16) in;

void main()
{
}
