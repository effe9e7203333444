#version 450

// Ground-truth ambient occlusion with a horizon search: for each pixel, a few slices around the view direction,
// each searching both ways along the screen for the highest horizon in the working depth, integrated against the
// pixel's normal projected into the slice. The slice angles and step jitter come from the Hilbert curve index of
// the pixel (the renderer's 64 x 64 lookup) through the R2 sequence, shifted by NoiseIndex. Writes the visibility
// and the depth edges the denoiser keeps.
//
// View space here is x right, y up, z away from the camera (the engine's view z flipped).
//
// This program is the half-size one (GTAO.glsl the full-size one): the working depth keeps the full size, so a
// pixel's neighbours are read where the neighbouring output pixels fall in it.
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/ScreenData.glslh"
#include "Include/Post/GTAOInputs.glslh"

#pragma stage compute
#include "Include/Post/AOTerm.glslh"
#include "Include/Post/Fetch.glslh"
layout(set = 1, binding = 17) uniform utexture2D u_HilbertLut;
layout(local_size_x = 16, local_size_y = 1) in;
#include "Include/Post/GTAOSearch.glslh"

uint HilbertAt(ivec2 cell) { return texelFetch(u_HilbertLut, cell, 0).r; }

float DepthAt(vec2 uv, int mip, ivec2 size, ivec2 depthSize)
{
    return texelFetch(sampler2D(u_WorkingDepth, u_samplerPointClamp), clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1), mip).r;
}

float CentreDepth(ivec2 pixel, vec2 uv, ivec2 depthSize) { return DepthAt(uv, 0, depthSize, depthSize); }

void ReadColumnDepths(ivec2 top, ivec2 outputSize, ivec2 depthSize, out float depths[kRows], out vec4 neighbours[kRows])
{
    const vec2 texelUv = 1.0 / vec2(outputSize);
    for (int row = 0; row < kRows; row++) {
        const vec2 uv = (vec2(top + ivec2(0, row)) + 0.5) / vec2(outputSize);
        depths[row] = DepthAt(uv, 0, depthSize, depthSize);
        neighbours[row] = vec4(DepthAt(uv - vec2(texelUv.x, 0.0), 0, depthSize, depthSize),
                               DepthAt(uv + vec2(texelUv.x, 0.0), 0, depthSize, depthSize),
                               DepthAt(uv - vec2(0.0, texelUv.y), 0, depthSize, depthSize),
                               DepthAt(uv + vec2(0.0, texelUv.y), 0, depthSize, depthSize));
    }
}
