#version 450

// Anti-aliasing, first pass, drawn over the edges target: each pixel's edges (Include/Post/SMAAEdges.glslh), and
// its depth 0 where the blending may change it (1 elsewhere): where it has an edge, or where its right or lower
// neighbour may have one towards it (the step to that neighbour reaches half the threshold; the neighbour's local
// contrast is not looked at, so a few pixels more are marked than need it). The weights and blend passes shade
// only the marked pixels.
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
    // The fragments of a 2 x 2 quad (even coordinates first) share what they read: a fine derivative is the
    // difference between the quad's two columns (rows), exactly the subtraction of the two values, so each
    // fragment reads only its neighbour on the quad's far side. A value that is zero in the second column
    // (row) reaches it, negated, as the derivative.
    const bvec2 first = equal(ivec2(gl_FragCoord.xy) & 1, ivec2(0));
    const vec3 dx = dFdxFine(own), dy = dFdyFine(own);
    const vec3 across = EdgeColorAt(pixel + ivec2(first.x ? -1 : 1, 0)), along = EdgeColorAt(pixel + ivec2(0, first.y ? -1 : 1));
    const vec3 toLeft = first.x ? own - across : dx, toRight = first.x ? -dx : own - across;
    const vec3 toTop = first.y ? own - along : dy, toBelow = first.y ? -dy : own - along;
    const vec2 next = vec2(StepOf(toRight), StepOf(toBelow));
    // The second column's left neighbour's own step to the left is the first column's.
    const vec2 firstSteps = vec2(first.x ? StepOf(toLeft) : 0.0, first.y ? StepOf(toTop) : 0.0);
    const vec2 partner = -vec2(dFdxFine(firstSteps.x), dFdyFine(firstSteps.y));

    const vec2 delta = DeltaOf(pixel, toLeft, toTop);
    vec2 edges = EdgesOverThreshold(delta);
    // Most pixels have no edge: written as a loop, the contrast check is left out by every run of invocations
    // that has none.
    for (bool edge = dot(edges, vec2(1.0)) > 0.0; edge; edge = false) {
        const vec2 farther = vec2(first.x ? Step(across, EdgeColorAt(pixel + ivec2(-2, 0))) : partner.x,
                                  first.y ? Step(along, EdgeColorAt(pixel + ivec2(0, -2))) : partner.y);
        edges = ContrastedEdges(edges, delta, next, farther);
    }
    // Half the threshold: the neighbour's own step is arithmetic of its own, which need not round as this one.
    const bool marked = dot(edges, vec2(1.0)) > 0.0 || any(greaterThanEqual(next, vec2(0.5 * max(u_Params.Value1, 1e-5))));
    gl_FragDepth = marked ? 0.0 : 1.0;
    o_Edges = vec4(edges, 0.0, 0.0);
}
