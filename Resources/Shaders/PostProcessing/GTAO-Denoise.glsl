#version 450

// One edge-aware blur of the ambient-occlusion term: each pixel mixes its 3 x 3 neighbourhood, a neighbour counting
// as much as the depth edges between them allow (both sides' edges), the centre weighted by the blur beta (a fifth
// of it before the final pass, so the early passes blur more).
#include "Include/Frame/ScreenData.glslh"

layout(set = 1, binding = 16) uniform texture2D u_Edges;
layout(set = 1, binding = 17) uniform utexture2D u_AOTerm;
layout(set = 1, binding = 18) writeonly uniform uimage2D o_AOTerm;

layout(push_constant) uniform Params
{
    float DenoiseBlurBeta;
    uint HalfRes;
    uint FinalPass;
} u_Params;

#pragma stage compute
#include "Include/Post/AOTerm.glslh"
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 8, local_size_y = 8) in;

float AOAt(ivec2 pixel, ivec2 size)
{
    return DecodeAOTerm(texelFetch(u_AOTerm, clamp(pixel, ivec2(0), size - 1), 0).r);
}

vec4 EdgesAt(ivec2 pixel, ivec2 size)
{
    if (any(lessThan(pixel, ivec2(0))) || any(greaterThanEqual(pixel, size)))
        return vec4(0.0);
    return UnpackEdges(texelFetch(u_Edges, pixel, 0).r);
}

// A row of kRun pixels per invocation, its 3 x 3 neighbourhoods slid along the row: each pixel reads only the
// column and the edges that the pixel before it did not (six reads instead of fourteen), and weighs and sums its
// neighbours exactly as a pixel on its own would.
const int kRun = 8;

void main()
{
    const ivec2 size = imageSize(o_AOTerm);
    const ivec2 first = ivec2(gl_GlobalInvocationID.x * uint(kRun), gl_GlobalInvocationID.y);
    const float beta = u_Params.FinalPass != 0u ? u_Params.DenoiseBlurBeta : u_Params.DenoiseBlurBeta / 5.0;
    const float diagonal = 0.425;

    // The terms of the columns left of, at and right of the pixel (rows above, at and below), and the edges of
    // the pixel and of its left neighbour.
    vec3 left = vec3(AOAt(first + ivec2(-1, -1), size), AOAt(first + ivec2(-1, 0), size), AOAt(first + ivec2(-1, 1), size));
    vec3 centre = vec3(AOAt(first + ivec2(0, -1), size), AOAt(first, size), AOAt(first + ivec2(0, 1), size));
    vec4 leftEdges = EdgesAt(first + ivec2(-1, 0), size);
    vec4 centreEdges = EdgesAt(first, size);
    for (int i = 0; i < kRun; i++) {
        const ivec2 pixel = first + ivec2(i, 0);
        const vec3 right = vec3(AOAt(pixel + ivec2(1, -1), size), AOAt(pixel + ivec2(1, 0), size), AOAt(pixel + ivec2(1, 1), size));
        const vec4 rightEdges = EdgesAt(pixel + ivec2(1, 0), size);
        if (all(lessThan(pixel, size))) {
            // Symmetric: an edge counts only as much as the neighbour's matching edge allows.
            vec4 edges = centreEdges;
            edges.x *= leftEdges.y;
            edges.y *= rightEdges.x;
            edges.z *= EdgesAt(pixel + ivec2(0, -1), size).w;
            edges.w *= EdgesAt(pixel + ivec2(0, 1), size).z;

            float weight = max(beta, 1e-4);
            float sum = centre.y * weight;
            const float weights[8] = float[](edges.x, edges.y, edges.z, edges.w, diagonal * edges.x * edges.z,
                                             diagonal * edges.y * edges.z, diagonal * edges.x * edges.w, diagonal * edges.y * edges.w);
            // Left, right, above, below, then the corners: above left, above right, below left, below right.
            const float terms[8] = float[](left.y, right.y, centre.x, centre.z, left.x, right.x, left.z, right.z);
            for (int n = 0; n < 8; n++) {
                sum += terms[n] * weights[n];
                weight += weights[n];
            }
            imageStore(o_AOTerm, pixel, uvec4(EncodeAO(sum / weight)));
        }
        left = centre;
        centre = right;
        leftEdges = centreEdges;
        centreEdges = rightEdges;
    }
}
