#version 450

// Anti-aliasing, blending weights and resolve (interface only: its body comes with the post-processing).
layout(set = 1, binding = 16) writeonly uniform image2D o_Output;
layout(set = 1, binding = 17) uniform texture2D u_InputTex;
layout(set = 1, binding = 18) uniform texture2D u_AreaTex;
layout(set = 1, binding = 19) uniform texture2D u_SearchTex;
layout(set = 1, binding = 20) uniform texture2D u_EdgesTex;

layout(push_constant) uniform Params
{
    vec4 Size; // 1 / width, 1 / height, width, height
    uint Value0;
    float Value1;
    float Value2;
    float Value3;
} u_Params;

#pragma stage compute
layout(local_size_x = 32, local_size_y = 32) in;

void main()
{
}
