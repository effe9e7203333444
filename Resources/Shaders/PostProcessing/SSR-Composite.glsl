#version 450

// Blends the reflections over the scene colour (interface only: draws nothing until the reflections are written).
layout(set = 1, binding = 16) uniform texture2D u_SSR;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#define TV_KEEP_TARGET
#include "Include/PlaceholderFragment.glslh"
