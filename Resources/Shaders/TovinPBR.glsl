#version 450

// Opaque meshes with a physically based material, static and skinned (minimal body, no lighting yet, until the
// scene renderer draws with it).
#include "Include/PBRMaterial.glslh"

#pragma stage vertex
#include "Include/PositionOnly.glslh"

#pragma stage fragment
layout(location = 0) out vec4 o_Color;

void main()
{
    o_Color = vec4(u_MaterialUniforms.AlbedoColor, 1.0);
}
