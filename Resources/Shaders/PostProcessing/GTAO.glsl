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
// setting): the working depth has the output's size, so a column of pixels reads its depths and its
// neighbours' once each.
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/ScreenData.glslh"
#include "Include/Post/GTAOInputs.glslh"

#pragma stage compute
#include "Include/Post/AOTerm.glslh"
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 16, local_size_y = 2) in;
#include "Include/Post/GTAOSearch.glslh"

void ReadColumnDepths(ivec2 top, ivec2 outputSize, ivec2 depthSize, out float depths[kRows], out vec4 neighbours[kRows])
{
    // The working depth has the output's size, so a pixel's texel is the pixel, and the rows above and below a
    // pixel are the column's own: the centre column is read from a row above the top to a row below the bottom,
    // the columns on either side beside each row. Reads past an edge are clamped to it.
    const ivec2 last = depthSize - 1;
    const int left = clamp(top.x - 1, 0, last.x), centre = clamp(top.x, 0, last.x), right = clamp(top.x + 1, 0, last.x);
    float column[kRows + 2];
    for (int row = 0; row < kRows + 2; row++)
        column[row] = texelFetch(sampler2D(u_WorkingDepth, u_samplerPointClamp), ivec2(centre, clamp(top.y + row - 1, 0, last.y)), 0).r;
    for (int row = 0; row < kRows; row++) {
        const int y = clamp(top.y + row, 0, last.y);
        depths[row] = column[row + 1];
        neighbours[row] = vec4(texelFetch(sampler2D(u_WorkingDepth, u_samplerPointClamp), ivec2(left, y), 0).r,
                               texelFetch(sampler2D(u_WorkingDepth, u_samplerPointClamp), ivec2(right, y), 0).r, column[row], column[row + 2]);
    }
}
