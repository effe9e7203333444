#version 450

// The ambient-occlusion denoiser (GTAO-Denoise.glsl) over the RED32UI term images of the bent-normals setting:
// the storage reads name the images' format.
#define TV_AO_TERM_FORMAT r32ui
#pragma stage compute
#include "Include/Post/GTAODenoise.glslh"
