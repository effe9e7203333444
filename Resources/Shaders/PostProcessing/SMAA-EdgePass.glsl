#version 450

// Anti-aliasing, first pass, drawn over the edges target: each pixel's edges (Include/Post/SMAAEdges.glslh) into
// the first attachment and a copy of the input into the second, which the blend pass reads while it writes the
// image in place.
layout(set = 1, binding = 16) uniform texture2D u_InputTex;

#define TV_SMAA_EDGE_PARAMS
#include "Include/Post/SMAAParams.glslh"

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/Fetch.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Edges;
layout(location = 1) out vec4 o_ColorCopy;

ivec2 g_Size;

#include "Include/Post/SMAAEdges.glslh"

void main()
{
    g_Size = min(ivec2(u_Params.Size.zw), textureSize(u_InputTex, 0));
    const ivec2 pixel = min(ivec2(gl_FragCoord.xy), g_Size - 1);
    const vec4 colour = texelFetch(u_InputTex, pixel, 0);
    o_ColorCopy = colour;
    o_Edges = vec4(EdgesOf(pixel, colour.rgb), 0.0, 0.0);
}
