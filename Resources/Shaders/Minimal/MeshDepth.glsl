#version 450

// Depth-only mesh passes: shadow maps and the depth pre-pass, static and skinned (minimal body; the scene
// renderer's issue writes them).
#include "Include/MeshDrawData.glslh"

#pragma stage vertex
#include "Include/PositionOnly.glslh"

#pragma stage fragment
void main()
{
}
