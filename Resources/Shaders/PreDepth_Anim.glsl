#version 450

// The depth pre-pass of skinned meshes: reversed depth from the camera.
#define TV_SKINNED
#include "Include/Mesh/DepthProgram.glslh"
#include "Include/Frame/Camera.glslh"

#pragma stage vertex
#include "Include/Mesh/CameraVertex.glslh"

#pragma stage fragment
void main()
{
}
