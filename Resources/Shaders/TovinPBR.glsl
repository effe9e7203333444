#version 450

// Opaque meshes with a physically based material, static and unskinned: the sun with its cascaded shadows, the
// tile's point and spot lights, the environment and the emission. Drawn with depth Equal against the pre-pass.
#include "Include/PBRMaterial.glslh"
#include "Include/PBR/PassInputs.glslh"

#pragma stage vertex
#include "Include/PBR/Vertex.glslh"

#pragma stage fragment
#include "Include/PBR/Fragment.glslh"
