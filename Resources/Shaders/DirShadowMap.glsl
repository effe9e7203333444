#version 450

// The directional shadow cascades of static and unskinned casters; the draw's layer is the cascade.
#include "Include/Mesh/DepthProgram.glslh"
#include "Include/Frame/ShadowData.glslh"

#pragma stage vertex
#include "Include/Mesh/Vertex.glslh"

void main()
{
    gl_Position = MeshClipPosition(u_ShadowData.ViewProjection[u_DrawData.PassValue], MeshWorldPosition(MeshMatrix()));
}

#pragma stage fragment
void main()
{
}
