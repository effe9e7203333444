#version 450

// Anti-aliasing, second pass, drawn over the weights target: each pixel's blending weights
// (Include/Post/SMAAWeights.glslh), red and green for its top edge, blue and alpha for its left edge; none where
// the pixel has no edge.
layout(set = 1, binding = 16) uniform texture2D u_EdgesTex;
layout(set = 1, binding = 17) uniform texture2D u_AreaTex;
layout(set = 1, binding = 18) uniform texture2D u_SearchTex;

#include "Include/Post/SMAAParams.glslh"

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/Fetch.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Weights;

ivec2 g_Size;

#include "Include/Post/SMAAWeights.glslh"

void main()
{
    g_Size = min(ivec2(u_Params.Size.zw), textureSize(u_EdgesTex, 0));
    o_Weights = WeightsAt(min(ivec2(gl_FragCoord.xy), g_Size - 1), true, true);
}
