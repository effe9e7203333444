#version 450

// One edge-aware blur of the ambient-occlusion term: each pixel mixes its 3 x 3 neighbourhood, a neighbour counting
// as much as the depth edges between them allow (both sides' edges), the centre weighted by the blur beta (a fifth
// of it before the final pass, so the early passes blur more). The term and the edges are read as storage images:
// on the CPU device a storage read costs about half a sampled fetch, which carries the sampler's level arithmetic.
#include "Include/Frame/ScreenData.glslh"

layout(set = 1, binding = 16, r8) readonly uniform image2D u_Edges;
layout(set = 1, binding = 17, r8ui) readonly uniform uimage2D u_AOTerm;
layout(set = 1, binding = 18) writeonly uniform uimage2D o_AOTerm;

layout(push_constant) uniform Params
{
    float DenoiseBlurBeta;
    uint HalfRes;
    uint FinalPass;
} u_Params;

#pragma stage compute
#include "Include/Post/AOTerm.glslh"
layout(local_size_x = 8, local_size_y = 4) in;

float AOAt(ivec2 pixel, ivec2 size)
{
    return DecodeAOTerm(imageLoad(u_AOTerm, clamp(pixel, ivec2(0), size - 1)).r);
}

vec4 EdgesAt(ivec2 pixel, ivec2 size)
{
    if (any(lessThan(pixel, ivec2(0))) || any(greaterThanEqual(pixel, size)))
        return vec4(0.0);
    return UnpackEdges(imageLoad(u_Edges, pixel).r);
}

// A block of kRun x kRows pixels per invocation, its 3 x 3 neighbourhoods slid along the rows: a column of the
// block's rows and the rows above and below it is read once (the terms and the edges), and serves the pixels of
// that column and of both its neighbours. Each pixel weighs and sums its neighbours exactly as a pixel on its own
// would.
const int kRun = 8;
const int kRows = 8;

// The terms and edges of one column: rows -1 to kRows of the block.
struct Column {
    float Terms[kRows + 2];
    vec4 Edges[kRows + 2];
};

Column ReadColumn(ivec2 top, ivec2 size)
{
    Column column;
    for (int row = 0; row < kRows + 2; row++) {
        column.Terms[row] = AOAt(top + ivec2(0, row - 1), size);
        column.Edges[row] = EdgesAt(top + ivec2(0, row - 1), size);
    }
    return column;
}

void main()
{
    const ivec2 size = imageSize(o_AOTerm);
    const ivec2 first = ivec2(gl_GlobalInvocationID.xy) * ivec2(kRun, kRows);
    const float beta = u_Params.FinalPass != 0u ? u_Params.DenoiseBlurBeta : u_Params.DenoiseBlurBeta / 5.0;
    const float diagonal = 0.425;

    Column left = ReadColumn(first + ivec2(-1, 0), size);
    Column centre = ReadColumn(first, size);
    for (int i = 0; i < kRun; i++) {
        const Column right = ReadColumn(first + ivec2(i + 1, 0), size);
        for (int row = 0; row < kRows; row++) {
            const int r = row + 1; // the pixel's place in the columns
            const ivec2 pixel = first + ivec2(i, row);
            // Symmetric: an edge counts only as much as the neighbour's matching edge allows.
            vec4 edges = centre.Edges[r];
            edges.x *= left.Edges[r].y;
            edges.y *= right.Edges[r].x;
            edges.z *= centre.Edges[r - 1].w;
            edges.w *= centre.Edges[r + 1].z;

            float weight = max(beta, 1e-4);
            float sum = centre.Terms[r] * weight;
            const float weights[8] = float[](edges.x, edges.y, edges.z, edges.w, diagonal * edges.x * edges.z,
                                             diagonal * edges.y * edges.z, diagonal * edges.x * edges.w, diagonal * edges.y * edges.w);
            // Left, right, above, below, then the corners: above left, above right, below left, below right.
            const float terms[8] = float[](left.Terms[r], right.Terms[r], centre.Terms[r - 1], centre.Terms[r + 1], left.Terms[r - 1],
                                           right.Terms[r - 1], left.Terms[r + 1], right.Terms[r + 1]);
            for (int n = 0; n < 8; n++) {
                sum += terms[n] * weights[n];
                weight += weights[n];
            }
            if (all(lessThan(pixel, size)))
                imageStore(o_AOTerm, pixel, uvec4(EncodeAO(sum / weight)));
        }
        left = centre;
        centre = right;
    }
}
