#version 450

// Anti-aliasing, edge detection (interface only: its body comes with the post-processing).
layout(set = 1, binding = 16) writeonly uniform image2D o_Edges;
layout(set = 1, binding = 17) uniform texture2D u_InputTex;
layout(set = 1, binding = 18) writeonly uniform image2D o_ColorCopy;

layout(push_constant) uniform Params
{
    vec4 Size; // 1 / width, 1 / height, width, height
    uint Value0;
    float Value1;
    float Value2;
} u_Params;

#pragma stage compute
layout(local_size_x = 8, local_size_y = 8) in;

void main()
{
}
