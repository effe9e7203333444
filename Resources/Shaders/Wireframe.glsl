#version 450

// Wireframes of static and unskinned meshes (selection, colliders, bones) in the material's colour.
#include "Include/Mesh/ColorMaterial.glslh"
#include "Include/Frame/Camera.glslh"

#pragma stage vertex
#include "Include/Mesh/CameraVertex.glslh"

#pragma stage fragment
#include "Include/Mesh/ColorFragment.glslh"
