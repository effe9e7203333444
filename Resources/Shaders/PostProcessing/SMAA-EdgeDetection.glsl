#version 450

// Anti-aliasing, first pass, as a compute program: the edges of each pixel (Include/Post/SMAAEdges.glslh) and a
// copy of the input, which the blending reads while it writes the image in place. The renderer draws the pass
// with SMAA-EdgePass, which shares the include; the program tests dispatch this form.
layout(set = 1, binding = 16) writeonly uniform image2D o_Edges;
layout(set = 1, binding = 17) uniform texture2D u_InputTex;
layout(set = 1, binding = 18) writeonly uniform image2D o_ColorCopy;

#define TV_SMAA_EDGE_PARAMS
#include "Include/Post/SMAAParams.glslh"

#pragma stage compute
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 8, local_size_y = 8) in;

ivec2 g_Size;

#include "Include/Post/SMAAEdges.glslh"

void main()
{
    const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    g_Size = min(ivec2(u_Params.Size.zw), textureSize(u_InputTex, 0));
    if (any(greaterThanEqual(pixel, g_Size)))
        return;
    const vec4 colour = texelFetch(u_InputTex, pixel, 0);
    imageStore(o_ColorCopy, pixel, colour);
    imageStore(o_Edges, pixel, vec4(EdgesOf(pixel, colour.rgb), 0.0, 0.0));
}
