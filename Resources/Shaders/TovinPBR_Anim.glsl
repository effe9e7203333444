#version 450

// Opaque skinned meshes with a physically based material, lit as the static ones.
#define TV_SKINNED
#include "Include/PBRMaterial.glslh"
#include "Include/PBR/PassInputs.glslh"

#pragma stage vertex
#include "Include/PBR/Vertex.glslh"

#pragma stage fragment
#include "Include/PBR/Fragment.glslh"
