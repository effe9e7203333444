#version 450

// One edge-aware blur of the ambient-occlusion term: each pixel mixes its 3 x 3 neighbourhood, a neighbour counting
// as much as the depth edges between them allow (both sides' edges), the centre weighted by the blur beta (a fifth
// of it before the final pass, so the early passes blur more). The term and the edges are read as storage images:
// on the CPU device a storage read costs about half a sampled fetch, which carries the sampler's level arithmetic.
// This program reads RED8UI terms, GTAO-Denoise-BentNormals.glsl the RED32UI ones; the pass picks one by the
// images' format.
#define TV_AO_TERM_FORMAT r8ui
#pragma stage compute
#include "Include/Post/GTAODenoise.glslh"
