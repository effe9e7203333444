#version 450

// The full-size horizon search (GTAO.glsl) for a sample distribution power of exactly 2, the default: the steps'
// distances are squared by a multiply. On the CPU device a pow whose exponent is known only at run time costs a
// logarithm and an exponential per call, and a branch on the exponent would run both sides; the pass picks this
// program when the power is 2.
#define TV_GTAO_SQUARED_STEPS
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/ScreenData.glslh"
#include "Include/Post/GTAOInputs.glslh"

#pragma stage compute
#include "Include/Post/GTAOFullSize.glslh"
