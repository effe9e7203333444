#version 450

// Draws the selection outline over the final image (interface only: draws nothing until the outline is written).
layout(set = 1, binding = 16) uniform texture2D u_Texture;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    discard; // draws nothing until its body is written
}
