#version 450

// The ambient occlusion's five mips of view depth (interface only: its body comes with the ambient occlusion).
layout(set = 0, binding = 0) uniform texture2D u_SourceDepth;
layout(set = 0, binding = 1) writeonly uniform image2D o_WorkingDepth[5];

layout(push_constant) uniform Params
{
    vec2 DepthLinearize;
    vec2 InvFullSize;
    float EffectRadius;
    float RadiusMultiplier;
    float EffectFalloffRange;
} u_Params;

#pragma stage compute
layout(local_size_x = 16, local_size_y = 16) in;

void main()
{
}
