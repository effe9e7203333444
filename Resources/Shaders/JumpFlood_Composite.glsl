#version 450

// Draws the selection outline over the final image: the pixels outside the selection whose nearest seed is at most
// the outline's width away, in the selection colour, fading over the last pixel. Inside the selection and away
// from it, nothing is drawn.
layout(set = 1, binding = 16) uniform texture2D u_Texture;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/Fetch.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

const vec3 kOutlineColor = vec3(1.0, 0.5, 0.0);
const float kOutlineWidth = 2.0;

void main()
{
    const vec2 seed = FetchClamped(u_Texture, ivec2(gl_FragCoord.xy), 0).xy;
    if (seed.x < 0.0)
        discard;
    const float distance_ = length(seed - gl_FragCoord.xy);
    if (distance_ < 0.5)
        discard;
    const float alpha = clamp(kOutlineWidth + 1.0 - distance_, 0.0, 1.0);
    if (alpha <= 0.0)
        discard;
    o_Color = vec4(kOutlineColor, alpha);
}
