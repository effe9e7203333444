#version 450

// The bloom chain's last two levels and the first upsample in one group (Include/Post/BloomTail.glslh), for a chain
// of five mips: the downsample pairs of mips M - 4 and M - 3 and the upsample of mip M - 4.
#pragma stage compute
#define TAIL_LEVELS 2
#include "Include/Post/BloomTail.glslh"
