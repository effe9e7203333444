#version 450

// The selection mask of skinned meshes: 1 where a selected mesh is nearest.
#define TV_SKINNED
#include "Include/Mesh/DepthProgram.glslh"
#include "Include/Frame/Camera.glslh"

#pragma stage vertex
#include "Include/Mesh/CameraVertex.glslh"

#pragma stage fragment
#include "Include/Mesh/MaskFragment.glslh"
