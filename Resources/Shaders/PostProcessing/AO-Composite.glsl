#version 450

// Darkens the scene colour by the ambient-occlusion term (interface only: draws nothing until the occlusion is written).
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/ScreenData.glslh"

layout(set = 1, binding = 16) uniform utexture2D u_GTAOTex;
layout(set = 1, binding = 17) uniform texture2D u_WorkingDepth;

layout(push_constant) uniform Uniforms
{
    int HalfRes;
    float DepthSigma;
} u_Uniforms;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#define TV_KEEP_TARGET
#include "Include/PlaceholderFragment.glslh"
