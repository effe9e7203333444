#version 450

// The 2D quads: solid, textured and billboards, each vertex naming its texture slot (0 is white).
#include "Include/Renderer2DCamera.glslh"
#include "Include/TextureSwitch.glslh"

layout(set = 0, binding = 0) uniform texture2D u_Textures[32];
layout(set = 0, binding = 1) uniform sampler u_Sampler;

#pragma stage vertex
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_Color;
layout(location = 2) in vec2 a_TexCoord;
layout(location = 3) in float a_TexIndex;
layout(location = 4) in float a_TilingFactor;
layout(location = 0) out vec4 v_Color;
layout(location = 1) out vec2 v_TexCoord;
layout(location = 2) flat out int v_TexIndex;

void main()
{
    v_Color = a_Color;
    v_TexCoord = a_TexCoord * a_TilingFactor;
    v_TexIndex = int(a_TexIndex + 0.5);
    gl_Position = u_Camera.ViewProjection * u_Renderer.Transform * vec4(a_Position, 1.0);
}

#pragma stage fragment
layout(location = 0) in vec4 v_Color;
layout(location = 1) in vec2 v_TexCoord;
layout(location = 2) flat in int v_TexIndex;
layout(location = 0) out vec4 o_Color;

void main()
{
    vec4 texel;
    TV_SAMPLE_ARRAY(texel, u_Textures, u_Sampler, v_TexIndex, v_TexCoord)
    o_Color = texel * v_Color;
    if (o_Color.a == 0.0)
        discard;
}
