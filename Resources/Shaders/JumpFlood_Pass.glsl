#version 450

// One jump-flood step: each pixel keeps the nearest of the seeds its eight neighbours StepWidth pixels away (and
// its own) have found.
layout(set = 1, binding = 16) uniform texture2D u_Texture;

layout(push_constant) uniform Uniforms
{
    float InvWidth;
    float InvHeight;
    int StepWidth;
} u_Uniforms;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/Fetch.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    // The pixel, from the target's size the step is given in.
    const vec2 size = 1.0 / vec2(u_Uniforms.InvWidth, u_Uniforms.InvHeight);
    const vec2 centre = floor(v_TexCoord * size) + 0.5;
    const ivec2 pixel = ivec2(centre);
    vec2 nearest = vec2(-1.0);
    float best = 1e30;
    for (int y = -1; y <= 1; y++) {
        for (int x = -1; x <= 1; x++) {
            const ivec2 tap = pixel + ivec2(x, y) * u_Uniforms.StepWidth;
            if (any(lessThan(tap, ivec2(0))) || any(greaterThanEqual(tap, textureSize(u_Texture, 0))))
                continue;
            const vec2 seed = texelFetch(u_Texture, tap, 0).xy;
            if (seed.x < 0.0)
                continue;
            const vec2 d = seed - centre;
            const float distance2 = dot(d, d);
            if (distance2 < best) {
                best = distance2;
                nearest = seed;
            }
        }
    }
    o_Color = vec4(nearest, 0.0, 1.0);
}
