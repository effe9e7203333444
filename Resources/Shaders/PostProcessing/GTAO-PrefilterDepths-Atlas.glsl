#version 450

// The ambient occlusion's working depth in the atlas of its five mips, for the full-size search
// (Include/Post/GTAOPrefilter.glslh, Include/Post/GTAODepthAtlas.glslh): the full-size search reads nothing else, so
// at full size the pass runs this program instead of GTAO-PrefilterDepths.glsl.
#define TV_GTAO_DEPTH_ATLAS
#pragma stage compute
#include "Include/Post/GTAOPrefilter.glslh"
