#version 450

// The depth pre-pass of static and unskinned meshes: reversed depth from the camera.
#include "Include/Mesh/DepthProgram.glslh"
#include "Include/Frame/Camera.glslh"

#pragma stage vertex
#include "Include/Mesh/CameraVertex.glslh"

#pragma stage fragment
void main()
{
}
