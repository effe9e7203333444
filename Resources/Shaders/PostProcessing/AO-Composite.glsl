#version 450

// Darkens the scene colour by the ambient-occlusion term of a full-size image (the target multiplies by what this
// writes). This program reads RED8UI terms, AO-Composite-BentNormals.glsl the RED32UI ones, AO-Composite-HalfRes.glsl
// a half-size image; the pass picks one by the resolution setting and the term image's format.
#define TV_AO_TERM_FORMAT r8ui

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/AOComposite.glslh"
