#version 450

// Transparent meshes with a physically based material (minimal body, no lighting yet, until the scene renderer
// draws with it).
#include "Include/TransparentMaterial.glslh"

#pragma stage vertex
#include "Include/PositionOnly.glslh"

#pragma stage fragment
layout(location = 0) out vec4 o_Color;

void main()
{
    o_Color = vec4(u_MaterialUniforms.AlbedoColor, 1.0 - u_MaterialUniforms.Transparency);
}
