#version 450

// Blends the reflections over the scene colour: the target mixes by the reflection's confidence (alpha).
layout(set = 1, binding = 16) uniform texture2D u_SSR;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/Fetch.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    const vec4 reflection = SampleBilinear(u_SSR, v_TexCoord, 0);
    if (reflection.a <= 0.0)
        discard;
    o_Color = reflection;
}
