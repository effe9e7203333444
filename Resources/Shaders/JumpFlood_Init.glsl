#version 450

// Seeds the outline's jump flood from the selection mask (interface only: its body comes with the outline).
layout(set = 1, binding = 16) uniform texture2D u_Texture;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    o_Color = vec4(0.0);
}
