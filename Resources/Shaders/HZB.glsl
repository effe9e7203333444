#version 450

// The hierarchical depth pyramid, four mips a dispatch (interface only: its body comes with the screen-space passes).
// The material of a group of four mips: its source and its four destinations.
layout(set = 0, binding = 0) uniform texture2D u_InputDepth;
layout(set = 0, binding = 1) writeonly uniform image2D o_HZB[4];

layout(push_constant) uniform Params
{
    vec2 SourceScale;
    vec2 MaxUV;
    vec2 InvSourceMipSize;
    uint FirstMip;
    uint IsFirstPass; // byte 0; bytes 1 to 3 are zero
} u_Params;

#pragma stage compute
layout(local_size_x = 8, local_size_y = 8) in;

void main()
{
}
