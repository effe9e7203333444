#version 450

// Anti-aliasing, first pass, drawn over the edges target (cleared to no edge, its depth to 1): each pixel's edges
// (Include/Post/SMAAEdges.glslh), kept with depth 0 where the blending may change the pixel: where it has an edge,
// or where its right or lower neighbour may have one towards it (the step to that neighbour reaches half the
// threshold; the neighbour's local contrast is not looked at, so a few pixels more are kept than need it). The
// weights and blend passes shade only the kept pixels.
layout(set = 1, binding = 16) uniform texture2D u_InputTex;

#define TV_SMAA_EDGE_PARAMS
#include "Include/Post/SMAAParams.glslh"

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/Fetch.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Edges;

ivec2 g_Size;

#include "Include/Post/SMAAEdges.glslh"

void main()
{
    g_Size = min(ivec2(u_Params.Size.zw), textureSize(u_InputTex, 0));
    const ivec2 pixel = min(ivec2(gl_FragCoord.xy), g_Size - 1);
    const vec3 own = texelFetch(u_InputTex, pixel, 0).rgb;
    // The fragments of a 2 x 2 quad (even coordinates first) read their colours once between them: the fine
    // derivative is the difference to the quad's other column (row), exactly as a subtraction of the two reads
    // gives it; only the neighbour on the quad's far side is read.
    const vec3 dx = dFdxFine(own), dy = dFdyFine(own);
    const bvec2 first = equal(ivec2(gl_FragCoord.xy) & 1, ivec2(0));
    const vec3 across = EdgeColorAt(pixel + ivec2(first.x ? -1 : 1, 0)), along = EdgeColorAt(pixel + ivec2(0, first.y ? -1 : 1));
    const vec3 toLeft = first.x ? own - across : dx, toRight = first.x ? -dx : own - across;
    const vec3 toTop = first.y ? own - along : dy, toBelow = first.y ? -dy : own - along;
    const vec2 next = vec2(StepOf(toRight), StepOf(toBelow));
    const vec2 edges = EdgesFrom(pixel, toLeft, toTop, next);
    // Half the threshold: the neighbour's own step is arithmetic of its own, which need not round as this one.
    if (dot(edges, vec2(1.0)) == 0.0 && all(lessThan(next, vec2(0.5 * max(u_Params.Value1, 1e-5)))))
        discard;
    o_Edges = vec4(edges, 0.0, 0.0);
}
