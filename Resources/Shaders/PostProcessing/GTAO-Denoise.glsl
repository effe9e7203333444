#version 450

// One denoise pass of the ambient-occlusion term (interface only: its body comes with the ambient occlusion).
#include "Include/Frame/ScreenData.glslh"

layout(set = 1, binding = 16) uniform texture2D u_Edges;
layout(set = 1, binding = 17) uniform utexture2D u_AOTerm;
layout(set = 1, binding = 18) writeonly uniform uimage2D o_AOTerm;

layout(push_constant) uniform Params
{
    float DenoiseBlurBeta;
    uint HalfRes;
    uint FinalPass;
} u_Params;

#pragma stage compute
layout(local_size_x = 8, local_size_y = 8) in;

void main()
{
}
