#version 450

// Wireframes of skinned meshes (selection, colliders, bones) in the material's colour.
#define TV_SKINNED
#include "Include/Mesh/ColorMaterial.glslh"
#include "Include/Frame/Camera.glslh"

#pragma stage vertex
#include "Include/Mesh/Vertex.glslh"

void main()
{
    gl_Position = MeshClipPosition(u_Camera.ViewProjection, MeshWorldPosition(MeshMatrix()));
}

#pragma stage fragment
layout(location = 0) out vec4 o_Color;

void main()
{
    o_Color = u_MaterialUniforms.Color;
}
