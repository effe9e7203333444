#version 450

// Anti-aliasing, second pass (SMAA 1x: blending weights, then neighbourhood blending), written in place over the
// image from the copy the edge pass made. Red edges are a pixel's left edge, green its top edge.
//
// Blending weights, per pixel with an edge: a diagonal search first (up to 8 pixels each way, both diagonal
// directions); only where it finds no diagonal line do the horizontal run along the top edge and the vertical run
// along the left edge get searched (up to 16 steps of 2 pixels each way). The search reads four edges at once from
// a bilinear blend at a quarter-pixel offset and the search table turns the last blend into the length the final
// step adds. The crossing edges found at both ends of a run pick one of the area table's 16 patterns; the table,
// indexed by the square roots of the two distances, gives the area of the pixel that the revectorised line
// covers on each side of the edge. Sharp corners keep part of their shape (the corner rounding, 0.25).
// Neighbourhood blending mixes each pixel with the neighbours across its edges by those areas, along the axis
// with the larger weight.
//
// No sampler: the bilinear blends of the method are made from exact texels in pixel units (pixel centres at +0.5),
// with the border repeated as a clamping sampler would. Each pixel computes its own weights and the ones of the
// right and lower neighbours that it blends by, then blends.
//
// Most pixels have no edge. Where a run of invocations has no lane that needs a step, a loop skips it where an
// `if` would still run it under a lane mask, so the steps only edge pixels need are written as loops of at most
// one turn.
layout(set = 1, binding = 16) writeonly uniform image2D o_Output;
layout(set = 1, binding = 17) uniform texture2D u_InputTex;
layout(set = 1, binding = 18) uniform texture2D u_AreaTex;
layout(set = 1, binding = 19) uniform texture2D u_SearchTex;
layout(set = 1, binding = 20) uniform texture2D u_EdgesTex;

layout(push_constant) uniform Params
{
    vec4 Size; // 1 / width, 1 / height, width, height
    uint Mode; // the edge pass's (luma or colour); unused here
    float Threshold; // the edge pass's; unused here
    float CornerRounding; // 0 keeps corners sharp, 1 rounds them fully
    float Contrast; // the edge pass's local contrast factor; unused here
} u_Params;

#pragma stage compute
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 32, local_size_y = 32) in;

const int kMaxSearchSteps = 16;
const int kMaxSearchStepsDiag = 8;
const float kAreaMaxDistance = 16.0; // an orthogonal pattern's square in the area table
const float kAreaMaxDistanceDiag = 20.0; // a diagonal pattern's square, right of the orthogonal half
const float kAreaDiagColumn = 80.0;

ivec2 g_Size;

// A pixel's edges (the image's border repeated past it).
vec2 EdgesAt(ivec2 pixel)
{
    const vec2 e = texelFetch(u_EdgesTex, clamp(pixel, ivec2(0), g_Size - 1), 0).rg;
    return vec2(float(e.r > 0.5), float(e.g > 0.5));
}

ivec2 PixelOf(vec2 position)
{
    return ivec2(floor(position));
}

vec2 EdgesBilinear(vec2 position)
{
    const vec2 p = position - 0.5;
    const ivec2 base = ivec2(floor(p));
    const vec2 f = p - vec2(base);
    return mix(mix(EdgesAt(base), EdgesAt(base + ivec2(1, 0)), f.x),
               mix(EdgesAt(base + ivec2(0, 1)), EdgesAt(base + ivec2(1, 1)), f.x), f.y);
}

// The crossing edges at a run's end, a quarter of the way towards the row (or column) before it: 0, 0.25, 0.75
// or 1 tells which side of the run they stand on.
vec2 CrossingEdges(ivec2 pixel, ivec2 before)
{
    return mix(EdgesAt(pixel), EdgesAt(pixel + before), 0.25);
}

// The area table blended at a position in texels (texel i's centre at i).
vec2 AreaAt(vec2 texel)
{
    const ivec2 base = ivec2(floor(texel));
    const vec2 f = texel - vec2(base);
    const ivec2 last = textureSize(u_AreaTex, 0) - 1;
    const vec2 a = texelFetch(u_AreaTex, clamp(base, ivec2(0), last), 0).rg;
    const vec2 b = texelFetch(u_AreaTex, clamp(base + ivec2(1, 0), ivec2(0), last), 0).rg;
    const vec2 c = texelFetch(u_AreaTex, clamp(base + ivec2(0, 1), ivec2(0), last), 0).rg;
    const vec2 d = texelFetch(u_AreaTex, clamp(base + ivec2(1, 1), ivec2(0), last), 0).rg;
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

// --- Diagonal lines ---

// Steps along `dir` while both edges of the diagonal staircase continue; returns the steps taken and the last
// pair's mean (above 0.9 when the search ran out of steps still on the line).
vec2 SearchDiag1(vec2 position, vec2 dir, out vec2 e)
{
    vec4 coord = vec4(position, -1.0, 1.0);
    e = vec2(0.0);
    while (coord.z < float(kMaxSearchStepsDiag - 1) && coord.w > 0.9) {
        coord.xyz += vec3(dir, 1.0);
        e = EdgesAt(PixelOf(coord.xy));
        coord.w = dot(e, vec2(0.5));
    }
    return coord.zw;
}

// The other diagonal: its staircase takes the left edge of the pixel to the right.
vec2 SearchDiag2(vec2 position, vec2 dir, out vec2 e)
{
    vec4 coord = vec4(position, -1.0, 1.0);
    e = vec2(0.0);
    while (coord.z < float(kMaxSearchStepsDiag - 1) && coord.w > 0.9) {
        coord.xyz += vec3(dir, 1.0);
        const ivec2 p = PixelOf(coord.xy);
        e = vec2(EdgesAt(p + ivec2(1, 0)).r, EdgesAt(p).g);
        coord.w = dot(e, vec2(0.5));
    }
    return coord.zw;
}

vec2 AreaDiag(vec2 distance, vec2 crossing)
{
    return AreaAt(kAreaMaxDistanceDiag * crossing + distance + vec2(kAreaDiagColumn, 0.0));
}

vec2 DiagonalWeights(vec2 position, vec2 e)
{
    vec2 weights = vec2(0.0);
    vec4 d;
    vec2 end;
    if (e.r > 0.0) {
        d.xz = SearchDiag1(position, vec2(-1.0, 1.0), end);
        d.x += float(end.y > 0.9);
    } else {
        d.xz = vec2(0.0);
    }
    d.yw = SearchDiag1(position, vec2(1.0, -1.0), end);
    for (bool line = d.x + d.y > 2.0; line; line = false) { // a line of more than three pixels
        const ivec2 first = PixelOf(position + vec2(-d.x, d.x)), last = PixelOf(position + vec2(d.y, -d.y));
        vec4 c;
        c.x = EdgesAt(first + ivec2(-1, 0)).g;
        c.y = EdgesAt(first).r;
        c.z = EdgesAt(last + ivec2(1, 0)).g;
        c.w = EdgesAt(last + ivec2(1, -1)).r;
        vec2 crossing = 2.0 * c.xz + c.yw;
        // No crossing edge where the search did not reach the line's end.
        crossing = mix(crossing, vec2(0.0), step(0.9, d.zw));
        weights += AreaDiag(d.xy, crossing);
    }

    d.xz = SearchDiag2(position, vec2(-1.0, -1.0), end);
    if (EdgesAt(PixelOf(position) + ivec2(1, 0)).r > 0.0) {
        d.yw = SearchDiag2(position, vec2(1.0, 1.0), end);
        d.y += float(end.y > 0.9);
    } else {
        d.yw = vec2(0.0);
    }
    for (bool line = d.x + d.y > 2.0; line; line = false) {
        const ivec2 first = PixelOf(position - d.xx), last = PixelOf(position + d.yy);
        vec4 c;
        c.x = EdgesAt(first + ivec2(-1, 0)).g;
        c.y = EdgesAt(first + ivec2(0, -1)).r;
        c.zw = EdgesAt(last + ivec2(1, 0)).gr;
        vec2 crossing = 2.0 * c.xz + c.yw;
        crossing = mix(crossing, vec2(0.0), step(0.9, d.zw));
        weights += AreaDiag(d.xy, crossing).gr;
    }
    return weights;
}

// --- Horizontal and vertical runs ---

// The length (0, 1 or 2 pixels, scaled by 127 / 255) the last step of a search adds, from the bilinear blend of
// the four edges it read; `offset` 0 for searches left or up, 0.5 for right or down. The table holds the
// left half and the right half side by side and is stored bottom row first.
float SearchLength(vec2 e, float offset)
{
    const ivec2 texel = ivec2(floor(vec2(32.0 * e.x + 66.0 * offset + 0.5, 32.5 - 32.0 * e.y)));
    return texelFetch(u_SearchTex, clamp(texel, ivec2(0), textureSize(u_SearchTex, 0) - 1), 0).r;
}

// The searches start a quarter pixel off the centre (between four edges) and stop where an edge of the run is
// missing or a crossing edge breaks it; each returns the centre of the run's last pixel.
float SearchXLeft(vec2 position, float end)
{
    vec2 e = vec2(0.0, 1.0);
    while (position.x > end && e.g > 0.8281 && e.r == 0.0) {
        e = EdgesBilinear(position);
        position.x -= 2.0;
    }
    return position.x + 3.25 - (255.0 / 127.0) * SearchLength(e, 0.0);
}

float SearchXRight(vec2 position, float end)
{
    vec2 e = vec2(0.0, 1.0);
    while (position.x < end && e.g > 0.8281 && e.r == 0.0) {
        e = EdgesBilinear(position);
        position.x += 2.0;
    }
    return position.x - 3.25 + (255.0 / 127.0) * SearchLength(e, 0.5);
}

float SearchYUp(vec2 position, float end)
{
    vec2 e = vec2(1.0, 0.0);
    while (position.y > end && e.r > 0.8281 && e.g == 0.0) {
        e = EdgesBilinear(position);
        position.y -= 2.0;
    }
    return position.y + 3.25 - (255.0 / 127.0) * SearchLength(e.gr, 0.0);
}

float SearchYDown(vec2 position, float end)
{
    vec2 e = vec2(1.0, 0.0);
    while (position.y < end && e.r > 0.8281 && e.g == 0.0) {
        e = EdgesBilinear(position);
        position.y += 2.0;
    }
    return position.y - 3.25 + (255.0 / 127.0) * SearchLength(e.gr, 0.5);
}

// The crossing edges at the run's ends (0, 0.25, 0.75 or 1 each: which side they stand on) pick the pattern;
// the distances are compressed quadratically in the table.
vec2 AreaOrtho(vec2 distance, float e1, float e2)
{
    return AreaAt(kAreaMaxDistance * round(4.0 * vec2(e1, e2)) + sqrt(distance));
}

// Sharp corners: a crossing edge one pixel past the run's side (or two before it) keeps part of the corner.
// `ends`: the centres of the run's first (xy) and last (zw) pixels; a vertical run reads the transposed
// neighbours and their top edges.
void KeepCorners(inout vec2 weights, vec4 ends, vec2 d, bool vertical)
{
    const vec2 leftRight = step(d.xy, d.yx);
    const vec2 rounding = (1.0 - u_Params.CornerRounding) * leftRight / (leftRight.x + leftRight.y);
    const ivec2 offsets[4] = ivec2[](ivec2(0, 1), ivec2(1, 1), ivec2(0, -2), ivec2(1, -2));
    float crossing[4];
    for (int i = 0; i < 4; i++) {
        const ivec2 offset = vertical ? offsets[i].yx : offsets[i];
        const vec2 edges = EdgesAt(PixelOf((i & 1) == 0 ? ends.xy : ends.zw) + offset);
        crossing[i] = vertical ? edges.g : edges.r;
    }
    const vec2 factor = vec2(1.0 - rounding.x * crossing[0] - rounding.y * crossing[1],
                             1.0 - rounding.x * crossing[2] - rounding.y * crossing[3]);
    weights *= clamp(factor, 0.0, 1.0);
}

// The pixel's weights: red and green for its top edge (the areas given to the pixel above and to this one),
// blue and alpha for its left edge. Without `horizontal` the top edge's run is not searched (red and green are
// then wrong but the left edge's are not: only a diagonal line decides them); without `vertical` the left
// edge's.
vec4 BlendingWeights(ivec2 pixel, bool horizontal, bool vertical)
{
    vec4 weights = vec4(0.0);
    const vec2 centre = vec2(pixel) + 0.5;
    vec2 e = EdgesAt(pixel);
    for (bool top = e.g > 0.0; top; top = false) {
        weights.rg = DiagonalWeights(centre, e);
        // A diagonal line takes the pixel: no orthogonal run then.
        const bool diagonal = weights.r != -weights.g;
        if (diagonal)
            e.r = 0.0;
        for (bool run = !diagonal && horizontal; run; run = false) {
            const float left = SearchXLeft(centre + vec2(-0.25, -0.125), centre.x - 0.25 - 2.0 * kMaxSearchSteps);
            const float right = SearchXRight(centre + vec2(1.25, -0.125), centre.x + 1.25 + 2.0 * kMaxSearchSteps);
            const float e1 = CrossingEdges(PixelOf(vec2(left, centre.y)), ivec2(0, -1)).r;
            const float e2 = CrossingEdges(PixelOf(vec2(right + 1.0, centre.y)), ivec2(0, -1)).r;
            const vec2 d = abs(round(vec2(left, right) - centre.x));
            weights.rg = AreaOrtho(d, e1, e2);
            KeepCorners(weights.rg, vec4(left, centre.y, right, centre.y), d, false);
        }
    }
    for (bool leftEdge = e.r > 0.0 && vertical; leftEdge; leftEdge = false) {
        const float up = SearchYUp(centre + vec2(-0.125, -0.25), centre.y - 0.25 - 2.0 * kMaxSearchSteps);
        const float down = SearchYDown(centre + vec2(-0.125, 1.25), centre.y + 1.25 + 2.0 * kMaxSearchSteps);
        const float e1 = CrossingEdges(PixelOf(vec2(centre.x, up)), ivec2(-1, 0)).g;
        const float e2 = CrossingEdges(PixelOf(vec2(centre.x, down + 1.0)), ivec2(-1, 0)).g;
        const vec2 d = abs(round(vec2(up, down) - centre.y));
        weights.ba = AreaOrtho(d, e1, e2);
        KeepCorners(weights.ba, vec4(centre.x, up, centre.x, down), d, true);
    }
    return weights;
}

// --- Neighbourhood blending ---

vec4 ColorAt(ivec2 pixel)
{
    return texelFetch(u_InputTex, clamp(pixel, ivec2(0), g_Size - 1), 0);
}

// The weights of a pixel inside the image (BlendingWeights); none without an edge of the runs asked for (a top
// edge alone gives its left edge no weight, nor a left edge alone its top edge).
vec4 WeightsAt(ivec2 pixel, bool horizontal, bool vertical)
{
    vec4 weights = vec4(0.0);
    const vec2 e = EdgesAt(pixel);
    for (bool edge = (horizontal && e.g > 0.0) || (vertical && e.r > 0.0); edge; edge = false)
        weights = BlendingWeights(pixel, horizontal, vertical);
    return weights;
}

void main()
{
    const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    g_Size = min(ivec2(u_Params.Size.zw), min(imageSize(o_Output), textureSize(u_EdgesTex, 0)));
    if (any(greaterThanEqual(pixel, g_Size)))
        return;

    // Each invocation computes the weights it blends by, its neighbours' too (no shared memory: a barrier costs
    // more on a CPU driver than searching the few edge pixels twice). Past the border the weights repeat, as a
    // clamping sampler reads them.
    const vec4 own = WeightsAt(pixel, true, true);
    const float right = WeightsAt(min(pixel + ivec2(1, 0), g_Size - 1), false, true).a;
    const float below = WeightsAt(min(pixel + ivec2(0, 1), g_Size - 1), true, false).g;
    // Right neighbour's left edge, lower neighbour's top edge, own left edge, own top edge.
    const vec4 a = vec4(right, below, own.b, own.r);

    const vec4 centre = ColorAt(pixel);
    vec4 color = centre;
    // Along the axis with the larger weight, the neighbours on both sides of it.
    for (bool blend = dot(a, vec4(1.0)) >= 1e-5; blend; blend = false) {
        const bool horizontal = max(a.x, a.z) > max(a.y, a.w);
        const vec2 across = horizontal ? a.xz : a.yw;
        const ivec2 offset = horizontal ? ivec2(1, 0) : ivec2(0, 1);
        const vec2 weight = across / (across.x + across.y);
        color = weight.x * mix(centre, ColorAt(pixel + offset), across.x) +
                weight.y * mix(centre, ColorAt(pixel - offset), across.y);
    }
    imageStore(o_Output, pixel, color);
}
