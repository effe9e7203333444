#version 450

// The grid, the sky, the 2D batches, the outline's jump flood and the full-screen composites (minimal body; the
// issues of the scene and 2D renderers write them).
#pragma stage vertex
#include "Include/PositionOnly.glslh"

#pragma stage fragment
layout(location = 0) out vec4 o_Color;

void main()
{
    o_Color = vec4(1.0);
}
