#version 450

// Edges from the view normals and the scene depth (interface only: its body comes with the post-processing).
#include "Include/Frame/Camera.glslh"

layout(set = 1, binding = 16) uniform texture2D u_ViewNormalsTexture;
layout(set = 1, binding = 17) uniform texture2D u_DepthTexture;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/PlaceholderFragment.glslh"
