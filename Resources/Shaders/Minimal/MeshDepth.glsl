#version 450

// Depth-only mesh passes: shadow maps and the depth pre-pass, static and skinned (minimal body until the scene
// renderer draws with them).
#include "Include/MeshDrawData.glslh"

#pragma stage vertex
#include "Include/PositionOnly.glslh"

#pragma stage fragment
void main()
{
}
