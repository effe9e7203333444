#version 450

// Screen-space reflections (interface only: its body comes with the reflections).
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/ScreenData.glslh"

layout(set = 1, binding = 16) writeonly uniform image2D outColor;
layout(set = 1, binding = 17) uniform texture2D u_InputColor;
layout(set = 1, binding = 18) uniform texture2D u_VisibilityBuffer;
layout(set = 1, binding = 19) uniform texture2D u_HiZBuffer;
layout(set = 1, binding = 20) uniform texture2D u_Normal;
layout(set = 1, binding = 21) uniform texture2D u_MetalnessRoughness;
layout(set = 1, binding = 22) uniform utexture2D u_GTAOTex;

// The renderer's 52-byte reflection parameters, as stored.
layout(push_constant) uniform Params
{
    vec2 HiZUvFactor;
    float Value0;
    float Value1;
    float Value2;
    float Value3;
    float Value4;
    uint Value5;
    uint HiZMipValue;
    float Value6;
    uint HalfRes;
    uint Value7;
    float Value8;
} u_Params;

#pragma stage compute
layout(local_size_x = 8, local_size_y = 8) in;

void main()
{
}
