#version 450

// The spot shadow atlas, skinned casters: the draw's layer is the spot shadow slot, the viewport its tile.
#define TV_SKINNED
#include "Include/Mesh/DepthProgram.glslh"
#include "Include/Frame/SpotShadowData.glslh"

#pragma stage vertex
#include "Include/Mesh/Vertex.glslh"

void main()
{
    gl_Position = MeshClipPosition(s_SpotShadowData.ViewProjection[u_DrawData.PassValue], MeshWorldPosition(MeshMatrix()));
}

#pragma stage fragment
void main()
{
}
