#version 450

// Anti-aliasing, blending weights and neighbourhood blending in one compute program, written in place over the
// image from the copy the edge pass made (Include/Post/SMAAWeights.glslh, Include/Post/SMAABlend.glslh). The
// renderer runs the two steps as the passes SMAA-WeightsPass and SMAA-BlendPass, which share the includes; the
// program tests dispatch this form.
layout(set = 1, binding = 16) writeonly uniform image2D o_Output;
layout(set = 1, binding = 17) uniform texture2D u_InputTex;
layout(set = 1, binding = 18) uniform texture2D u_AreaTex;
layout(set = 1, binding = 19) uniform texture2D u_SearchTex;
layout(set = 1, binding = 20) uniform texture2D u_EdgesTex;

#include "Include/Post/SMAAParams.glslh"

#pragma stage compute
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 32, local_size_y = 32) in;

ivec2 g_Size;

#include "Include/Post/SMAAWeights.glslh"
#include "Include/Post/SMAABlend.glslh"

void main()
{
    const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    g_Size = min(ivec2(u_Params.Size.zw), min(imageSize(o_Output), textureSize(u_EdgesTex, 0)));
    if (any(greaterThanEqual(pixel, g_Size)))
        return;

    // Each invocation computes the weights it blends by, its neighbours' too. Past the border the weights repeat,
    // as a clamping sampler reads them.
    const vec4 own = WeightsAt(pixel, true, true);
    const float right = WeightsAt(min(pixel + ivec2(1, 0), g_Size - 1), false, true).a;
    const float below = WeightsAt(min(pixel + ivec2(0, 1), g_Size - 1), true, false).g;
    imageStore(o_Output, pixel, BlendNeighbourhood(pixel, vec4(right, below, own.b, own.r)));
}
