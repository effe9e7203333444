#version 450

// Blends the reflections over the scene colour (interface only: draws nothing until the reflections are written).
layout(set = 1, binding = 16) uniform texture2D u_SSR;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    discard; // draws nothing until its body is written
}
