#version 450

// Anti-aliasing, second pass, written in place over the image: for each of a pixel's four edges, the run of edges
// it belongs to is searched both ways and the shape of the run's ends (the crossing edges there) decides the line
// the staircase stands for: one end stepping (L), both ends stepping the same way (U: two lines meeting in the
// middle) or opposite ways (Z: one line end to end). The area of the pixel that line gives to its neighbour across
// the edge is the neighbour's weight; the axis with the larger weights blends. Reads the copy of the image the
// edge pass made.
layout(set = 1, binding = 16) writeonly uniform image2D o_Output;
layout(set = 1, binding = 17) uniform texture2D u_InputTex;
layout(set = 1, binding = 18) uniform texture2D u_AreaTex;
layout(set = 1, binding = 19) uniform texture2D u_SearchTex;
layout(set = 1, binding = 20) uniform texture2D u_EdgesTex;

layout(push_constant) uniform Params
{
    vec4 Size; // 1 / width, 1 / height, width, height
    uint Value0;
    float Value1;
    float Value2;
    float Value3;
} u_Params;

#pragma stage compute
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 32, local_size_y = 32) in;

const int kMaxSearch = 16;

ivec2 g_Size;

// Red: the pixel's left edge; green: its top edge. Nothing past the image.
vec2 EdgesAt(ivec2 pixel)
{
    if (any(lessThan(pixel, ivec2(0))) || any(greaterThanEqual(pixel, g_Size)))
        return vec2(0.0);
    return texelFetch(u_EdgesTex, pixel, 0).rg;
}

// The displacement of the line at a run's end: +0.5 when the run's boundary steps towards "positive" there, -0.5
// towards "negative", 0 with no step or with both.
float EndHeight(bool positive, bool negative)
{
    return positive == negative ? 0.0 : (positive ? 0.5 : -0.5);
}

// The line's height at x over a run from 0 to length, with end heights a and b.
float LineHeight(float x, float length_, float a, float b)
{
    if (a != 0.0 && b != 0.0 && sign(a) == sign(b)) {
        const float middle = length_ * 0.5;
        return x < middle ? a * (1.0 - x / middle) : b * ((x - middle) / middle);
    }
    return mix(a, b, x / length_);
}

// The areas between the line and the boundary over the pixel, which starts at `offset` along a run of `length_`
// pixels: on the positive side (x) and on the negative side (y).
vec2 Area(float offset, float length_, float a, float b)
{
    vec2 area = vec2(0.0);
    for (int i = 0; i < 4; i++) {
        const float h = LineHeight(offset + (float(i) + 0.5) * 0.25, length_, a, b);
        area += vec2(max(h, 0.0), max(-h, 0.0)) * 0.25;
    }
    return area;
}

// The boundary on top of row y (between y - 1 and y), through column x: displacement up is positive.
vec2 HorizontalArea(ivec2 pixel)
{
    if (EdgesAt(pixel).g < 0.5)
        return vec2(0.0);
    int left = 0, right = 0;
    while (left < kMaxSearch && EdgesAt(pixel - ivec2(left + 1, 0)).g > 0.5)
        left++;
    while (right < kMaxSearch && EdgesAt(pixel + ivec2(right + 1, 0)).g > 0.5)
        right++;
    const ivec2 first = pixel - ivec2(left, 0), last = pixel + ivec2(right, 0);
    const float a = EndHeight(EdgesAt(first + ivec2(0, -1)).r > 0.5, EdgesAt(first).r > 0.5);
    const float b = EndHeight(EdgesAt(last + ivec2(1, -1)).r > 0.5, EdgesAt(last + ivec2(1, 0)).r > 0.5);
    if (a == 0.0 && b == 0.0)
        return vec2(0.0);
    return Area(float(left), float(left + right + 1), a, b);
}

// The boundary left of column x (between x - 1 and x), through row y: displacement right is positive.
vec2 VerticalArea(ivec2 pixel)
{
    if (EdgesAt(pixel).r < 0.5)
        return vec2(0.0);
    int up = 0, down = 0;
    while (up < kMaxSearch && EdgesAt(pixel - ivec2(0, up + 1)).r > 0.5)
        up++;
    while (down < kMaxSearch && EdgesAt(pixel + ivec2(0, down + 1)).r > 0.5)
        down++;
    const ivec2 first = pixel - ivec2(0, up), last = pixel + ivec2(0, down);
    const float a = EndHeight(EdgesAt(first).g > 0.5, EdgesAt(first + ivec2(-1, 0)).g > 0.5);
    const float b = EndHeight(EdgesAt(last + ivec2(0, 1)).g > 0.5, EdgesAt(last + ivec2(-1, 1)).g > 0.5);
    if (a == 0.0 && b == 0.0)
        return vec2(0.0);
    return Area(float(up), float(up + down + 1), a, b);
}

vec4 ColorAt(ivec2 pixel)
{
    return texelFetch(u_InputTex, clamp(pixel, ivec2(0), g_Size - 1), 0);
}

void main()
{
    const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    g_Size = min(ivec2(u_Params.Size.zw), min(imageSize(o_Output), textureSize(u_EdgesTex, 0)));
    if (any(greaterThanEqual(pixel, g_Size)))
        return;

    // The line below the top boundary covers this pixel with the colour above; above the bottom boundary, with
    // the colour below; likewise right of the left boundary and left of the right one.
    const float up = HorizontalArea(pixel).y;
    const float down = HorizontalArea(pixel + ivec2(0, 1)).x;
    const float left = VerticalArea(pixel).x;
    const float right = VerticalArea(pixel + ivec2(1, 0)).y;

    const vec4 centre = ColorAt(pixel);
    vec4 color = centre;
    if (up + down >= left + right && up + down > 0.0)
        color = centre * (1.0 - up - down) + ColorAt(pixel + ivec2(0, -1)) * up + ColorAt(pixel + ivec2(0, 1)) * down;
    else if (left + right > 0.0)
        color = centre * (1.0 - left - right) + ColorAt(pixel + ivec2(-1, 0)) * left + ColorAt(pixel + ivec2(1, 0)) * right;
    imageStore(o_Output, pixel, color);
}
