#version 450

// The grid, the sky, the outline's jump flood and the full-screen composites (minimal body
// until the scene renderer draws with them).
#pragma stage vertex
#include "Include/PositionOnly.glslh"

#pragma stage fragment
layout(location = 0) out vec4 o_Color;

void main()
{
    o_Color = vec4(1.0);
}
