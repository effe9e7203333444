#version 450

// The selection mask of static and unskinned meshes: 1 where a selected mesh is nearest.
#include "Include/Mesh/DepthProgram.glslh"
#include "Include/Frame/Camera.glslh"

#pragma stage vertex
#include "Include/Mesh/Vertex.glslh"

void main()
{
    gl_Position = MeshClipPosition(u_Camera.ViewProjection, MeshWorldPosition(MeshMatrix()));
}

#pragma stage fragment
layout(location = 0) out vec4 o_Mask;

void main()
{
    o_Mask = vec4(1.0);
}
