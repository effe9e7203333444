#version 450

// The editor grid over the composite, depth-tested against the scene: the quad under the material's transform
// (a 16 x 16 plane at y = 0), lines every 1 / Scale of its texture coordinates, Size wide.
#include "Include/Frame/Camera.glslh"

layout(push_constant) uniform Settings
{
    mat4 Transform;
    float Scale;
    float Size;
} u_Settings;

#pragma stage vertex
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_TexCoord;
layout(location = 0) out vec2 v_TexCoord;

void main()
{
    v_TexCoord = a_TexCoord;
    gl_Position = u_Camera.ViewProjection * u_Settings.Transform * vec4(a_Position, 1.0);
}

#pragma stage fragment
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    const vec2 cell = fract(v_TexCoord * u_Settings.Scale);
    const vec2 width = vec2(u_Settings.Size * u_Settings.Scale) + fwidth(v_TexCoord * u_Settings.Scale);
    const vec2 line = step(cell, width) + step(1.0 - width, cell);
    if (max(line.x, line.y) <= 0.0)
        discard;
    o_Color = vec4(0.5, 0.5, 0.5, 1.0);
}
