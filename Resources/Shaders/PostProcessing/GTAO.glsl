#version 450

// Ground-truth ambient occlusion with a horizon search: for each pixel, a few slices around the view direction,
// each searching both ways along the screen for the highest horizon in the working depth, integrated against the
// pixel's normal projected into the slice. The slice angles and step jitter come from the Hilbert curve index of
// the pixel (the renderer's 64 x 64 lookup) through the R2 sequence, shifted by NoiseIndex. Writes the visibility
// and the depth edges the denoiser keeps.
//
// View space here is x right, y up, z away from the camera (the engine's view z flipped).
//
// This program is the full-size one (GTAO-HalfRes.glsl the half-size one; the pass picks one by the resolution
// setting): the working depth has the output's size, so a pixel's depth and its neighbours' come from two
// gathers of 2 x 2 texels, one at each corner of the pixel that touches two of its neighbours.
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/ScreenData.glslh"
#include "Include/Post/GTAOInputs.glslh"

#pragma stage compute
#include "Include/Post/AOTerm.glslh"
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 16, local_size_y = 2) in;
#include "Include/Post/GTAOSearch.glslh"

void ReadDepths(vec2 uv, ivec2 outputSize, out float depth, out vec4 neighbours)
{
    const vec2 size = vec2(textureSize(u_WorkingDepth, 0));
    const vec2 texel = vec2(clamp(ivec2(uv * size), ivec2(0), ivec2(size) - 1));
    // Above left: (left, centre, top, above left); below right: (bottom, below right, right, centre). The
    // sampler clamps to the edge as the texel reads do.
    const vec4 aboveLeft = textureGather(sampler2D(u_WorkingDepth, u_samplerPointClamp), texel / size, 0);
    const vec4 belowRight = textureGather(sampler2D(u_WorkingDepth, u_samplerPointClamp), (texel + 1.0) / size, 0);
    depth = aboveLeft.y;
    neighbours = vec4(aboveLeft.x, belowRight.z, aboveLeft.z, belowRight.x);
}
