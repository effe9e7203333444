#version 450

// One mip of the visibility pyramid (interface only: its body comes with the screen-space passes).
layout(set = 0, binding = 0) writeonly uniform image2D o_VisibilityImage;
layout(set = 0, binding = 1) uniform texture2D u_VisibilityTex;
layout(set = 0, binding = 2) uniform texture2D u_HZB;

layout(push_constant) uniform Params
{
    vec2 HzbUvFactorOverSize;
    vec2 InvMipSize;
    float Far;
    float Near;
    uint PrevLod;
} u_Params;

#pragma stage compute
layout(local_size_x = 8, local_size_y = 8) in;

void main()
{
}
