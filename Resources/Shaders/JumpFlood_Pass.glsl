#version 450

// One jump-flood step of the outline (interface only: its body comes with the outline).
layout(set = 1, binding = 16) uniform texture2D u_Texture;

layout(push_constant) uniform Uniforms
{
    float InvWidth;
    float InvHeight;
    int StepWidth;
} u_Uniforms;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/PlaceholderFragment.glslh"
