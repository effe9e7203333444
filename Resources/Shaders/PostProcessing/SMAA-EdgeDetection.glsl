#version 450

// Anti-aliasing, first pass: marks each pixel's left (red) and top (green) edge where the luma (Value0 0) or the
// largest colour channel (Value0 1) steps by at least the threshold (Value1), and the step is not dwarfed by a
// neighbouring one (local contrast adaptation: a step counts when Value2 times it reaches the largest step around).
// Also copies the input, which the blending pass reads while it writes the image in place.
layout(set = 1, binding = 16) writeonly uniform image2D o_Edges;
layout(set = 1, binding = 17) uniform texture2D u_InputTex;
layout(set = 1, binding = 18) writeonly uniform image2D o_ColorCopy;

layout(push_constant) uniform Params
{
    vec4 Size; // 1 / width, 1 / height, width, height
    uint Value0;
    float Value1;
    float Value2;
} u_Params;

#pragma stage compute
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 8, local_size_y = 8) in;

ivec2 g_Size;

vec3 ColorAt(ivec2 pixel)
{
    return texelFetch(u_InputTex, clamp(pixel, ivec2(0), g_Size - 1), 0).rgb;
}

float Step(vec3 a, vec3 b)
{
    const vec3 difference = abs(a - b);
    if (u_Params.Value0 == 0u)
        return abs(dot(a - b, vec3(0.2126, 0.7152, 0.0722)));
    return max(max(difference.r, difference.g), difference.b);
}

void main()
{
    const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    g_Size = min(ivec2(u_Params.Size.zw), textureSize(u_InputTex, 0));
    if (any(greaterThanEqual(pixel, g_Size)))
        return;
    const vec4 colour = texelFetch(u_InputTex, pixel, 0);
    imageStore(o_ColorCopy, pixel, colour);

    // Each colour is read once. The border has no edge past it.
    const ivec2 left = ivec2(-1, 0), top = ivec2(0, -1);
    const vec3 own = colour.rgb, leftColor = ColorAt(pixel + left), topColor = ColorAt(pixel + top);
    vec2 delta = vec2(pixel.x > 0 ? Step(own, leftColor) : 0.0, pixel.y > 0 ? Step(own, topColor) : 0.0);
    vec2 edges = step(vec2(max(u_Params.Value1, 1e-5)), delta);
    // Most pixels have no edge: written as a loop, the contrast check is left out by every run of invocations
    // that has none (an `if` would still read its neighbours under a mask).
    for (bool edge = dot(edges, vec2(1.0)) > 0.0; edge; edge = false) {
        const vec2 right = vec2(Step(own, ColorAt(pixel - left)), Step(own, ColorAt(pixel - top)));
        const vec2 farther = vec2(Step(leftColor, ColorAt(pixel + 2 * left)), Step(topColor, ColorAt(pixel + 2 * top)));
        const vec2 around = max(max(right, farther), delta.yx);
        const float largest = max(around.x, around.y);
        edges *= step(vec2(largest), u_Params.Value2 * delta);
    }
    imageStore(o_Edges, pixel, vec4(edges, 0.0, 0.0));
}
