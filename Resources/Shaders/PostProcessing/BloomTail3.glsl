#version 450

// The bloom chain's last three levels and their upsamples in one group (Include/Post/BloomTail.glslh), for a chain
// of six mips or more: the downsample pairs of mips M - 5 to M - 3 and the upsamples of mips M - 4 and M - 5.
#pragma stage compute
#define TAIL_LEVELS 3
#include "Include/Post/BloomTail.glslh"
