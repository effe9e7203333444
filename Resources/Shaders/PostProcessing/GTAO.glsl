#version 450

// Ground-truth ambient occlusion with a horizon search: for each pixel, a few slices around the view direction,
// each searching both ways along the screen for the highest horizon in the working depth, integrated against the
// pixel's normal projected into the slice. The slice angles and step jitter come from the Hilbert curve index of
// the pixel (the renderer's 64 x 64 lookup) through the R2 sequence, shifted by NoiseIndex. Writes the visibility
// and the depth edges the denoiser keeps.
//
// View space here is x right, y up, z away from the camera (the engine's view z flipped).
//
// This program is the full-size one for any sample distribution power (GTAO-SquaredSteps.glsl the same for a power
// of 2, GTAO-HalfRes.glsl the half-size one; the pass picks one by the resolution setting and the power): the
// working depth has the output's size, so a column of pixels reads its depths and its neighbours' once each.
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/ScreenData.glslh"
#include "Include/Post/GTAOInputs.glslh"

#pragma stage compute
#include "Include/Post/GTAOFullSize.glslh"
