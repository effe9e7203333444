#version 450

// Depth of field over the final image (interface only: its body comes with the post-processing).
#include "Include/Frame/Camera.glslh"

layout(set = 1, binding = 16) uniform texture2D u_Texture;
layout(set = 1, binding = 17) uniform texture2D u_DepthTexture;

layout(push_constant) uniform Uniforms
{
    vec2 DOFParams; // focus distance, blur size
} u_Uniforms;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/PlaceholderFragment.glslh"
