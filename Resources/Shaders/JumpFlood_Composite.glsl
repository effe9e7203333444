#version 450

// Draws the selection outline over the final image (interface only: draws nothing until the outline is written).
layout(set = 1, binding = 16) uniform texture2D u_Texture;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#define TV_KEEP_TARGET
#include "Include/PlaceholderFragment.glslh"
