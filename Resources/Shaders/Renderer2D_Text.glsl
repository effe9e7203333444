#version 450

// Glyph quads over distance-field font atlases: the distance is the median of the red, green and blue
// channels, 0.5 on the outline, spanning 4 atlas texels (two on each side) from 0 to 1.
#include "Include/Renderer2DCamera.glslh"
#define TV_SIZE_SAMPLER u_Sampler
#include "Include/TextureSwitch.glslh"

layout(set = 0, binding = 0) uniform texture2D u_FontAtlases[32];
layout(set = 0, binding = 1) uniform sampler u_Sampler;

#pragma stage vertex
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_Color;
layout(location = 2) in vec2 a_TexCoord;
layout(location = 3) in float a_TexIndex;
layout(location = 0) out vec4 v_Color;
layout(location = 1) out vec2 v_TexCoord;
layout(location = 2) flat out int v_TexIndex;

void main()
{
    v_Color = a_Color;
    v_TexCoord = a_TexCoord;
    v_TexIndex = int(a_TexIndex + 0.5);
    gl_Position = u_Camera.ViewProjection * u_Renderer.Transform * vec4(a_Position, 1.0);
}

#pragma stage fragment
layout(location = 0) in vec4 v_Color;
layout(location = 1) in vec2 v_TexCoord;
layout(location = 2) flat in int v_TexIndex;
layout(location = 0) out vec4 o_Color;

float Median(float r, float g, float b)
{
    return max(min(r, g), min(max(r, g), b));
}

void main()
{
    vec4 texel;
    TV_SAMPLE_ARRAY(texel, u_FontAtlases, u_Sampler, v_TexIndex, v_TexCoord)
    ivec2 size;
    TV_SIZE_ARRAY(size, u_FontAtlases, v_TexIndex)
    const vec2 unitRange = vec2(4.0) / vec2(size);
    const vec2 screenTexSize = vec2(1.0) / fwidth(v_TexCoord);
    const float screenPxRange = max(0.5 * dot(unitRange, screenTexSize), 1.0);
    const float distance = Median(texel.r, texel.g, texel.b) - 0.5;
    const float opacity = clamp(distance * screenPxRange + 0.5, 0.0, 1.0);
    if (opacity == 0.0)
        discard;
    o_Color = vec4(v_Color.rgb, v_Color.a * opacity);
}
