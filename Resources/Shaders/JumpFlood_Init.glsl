#version 450

// Seeds the outline's jump flood from the selection mask (interface only: its body comes with the outline).
layout(set = 1, binding = 16) uniform texture2D u_Texture;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/PlaceholderFragment.glslh"
