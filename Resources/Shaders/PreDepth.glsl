#version 450

// The depth pre-pass of static and unskinned meshes: reversed depth from the camera.
#include "Include/Mesh/DepthProgram.glslh"
#include "Include/Frame/Camera.glslh"

#pragma stage vertex
#include "Include/Mesh/Vertex.glslh"

void main()
{
    gl_Position = MeshClipPosition(u_Camera.ViewProjection, MeshWorldPosition(MeshMatrix()));
}

#pragma stage fragment
void main()
{
}
