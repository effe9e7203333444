#version 450

// The ambient occlusion's working depth in its five mips, for the half-size programs (Include/Post/GTAOPrefilter.glslh).
#pragma stage compute
#include "Include/Post/GTAOPrefilter.glslh"
