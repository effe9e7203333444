#version 450

// Mesh overlays: wireframes and the selection outline, static and skinned (minimal body until the scene
// renderer draws with them).
#include "Include/MeshDrawData.glslh"

#pragma stage vertex
#include "Include/PositionOnly.glslh"

#pragma stage fragment
layout(location = 0) out vec4 o_Color;

void main()
{
    o_Color = vec4(1.0);
}
