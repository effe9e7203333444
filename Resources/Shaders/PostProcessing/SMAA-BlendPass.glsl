#version 450

// Anti-aliasing, last pass, drawn over the final image: each pixel of the copy the edge pass made blended with its
// neighbours by the weights pass's areas (Include/Post/SMAABlend.glslh). Past the border the weights repeat, as a
// clamping sampler reads them.
layout(set = 1, binding = 16) uniform texture2D u_InputTex;
layout(set = 1, binding = 17) uniform texture2D u_WeightsTex;

#include "Include/Post/SMAAParams.glslh"

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/Fetch.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

ivec2 g_Size;

#include "Include/Post/SMAABlend.glslh"

void main()
{
    g_Size = min(ivec2(u_Params.Size.zw), min(textureSize(u_InputTex, 0), textureSize(u_WeightsTex, 0)));
    const ivec2 pixel = min(ivec2(gl_FragCoord.xy), g_Size - 1);
    const vec4 own = texelFetch(u_WeightsTex, pixel, 0);
    const float right = texelFetch(u_WeightsTex, min(pixel + ivec2(1, 0), g_Size - 1), 0).a;
    const float below = texelFetch(u_WeightsTex, min(pixel + ivec2(0, 1), g_Size - 1), 0).g;
    o_Color = BlendNeighbourhood(pixel, vec4(right, below, own.b, own.r));
}
