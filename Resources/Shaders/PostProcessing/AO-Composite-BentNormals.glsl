#version 450

// The full-size ambient-occlusion composite (AO-Composite.glsl) over the RED32UI term image of the bent-normals
// setting: the storage read names the image's format.
#define TV_AO_TERM_FORMAT r32ui

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/AOComposite.glslh"
