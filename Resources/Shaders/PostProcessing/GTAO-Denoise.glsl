#version 450

// One edge-aware blur of the ambient-occlusion term: each pixel mixes its 3 x 3 neighbourhood, a neighbour counting
// as much as the depth edges between them allow (both sides' edges), the centre weighted by the blur beta (a fifth
// of it before the final pass, so the early passes blur more). A thread does two pixels of a row.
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

void Denoise(ivec2 pixel, ivec2 size)
{
    vec4 edges = EdgesAt(pixel, size);
    // Symmetric: an edge counts only as much as the neighbour's matching edge allows.
    edges.x *= EdgesAt(pixel + ivec2(-1, 0), size).y;
    edges.y *= EdgesAt(pixel + ivec2(1, 0), size).x;
    edges.z *= EdgesAt(pixel + ivec2(0, -1), size).w;
    edges.w *= EdgesAt(pixel + ivec2(0, 1), size).z;

    const float beta = u_Params.FinalPass != 0u ? u_Params.DenoiseBlurBeta : u_Params.DenoiseBlurBeta / 5.0;
    const float diagonal = 0.425;
    float weight = max(beta, 1e-4);
    float sum = AOAt(pixel, size) * weight;
    const float weights[8] = float[](edges.x, edges.y, edges.z, edges.w, diagonal * edges.x * edges.z,
                                     diagonal * edges.y * edges.z, diagonal * edges.x * edges.w, diagonal * edges.y * edges.w);
    const ivec2 offsets[8] = ivec2[](ivec2(-1, 0), ivec2(1, 0), ivec2(0, -1), ivec2(0, 1), ivec2(-1, -1), ivec2(1, -1),
                                     ivec2(-1, 1), ivec2(1, 1));
    for (int i = 0; i < 8; i++) {
        sum += AOAt(pixel + offsets[i], size) * weights[i];
        weight += weights[i];
    }
    imageStore(o_AOTerm, pixel, uvec4(EncodeAO(sum / weight)));
}

void main()
{
    const ivec2 size = imageSize(o_AOTerm);
    const ivec2 first = ivec2(gl_GlobalInvocationID.x * 2u, gl_GlobalInvocationID.y);
    for (int i = 0; i < 2; i++) {
        const ivec2 pixel = first + ivec2(i, 0);
        if (all(lessThan(pixel, size)))
            Denoise(pixel, size);
    }
}
