#version 450

// Filled circles: the vertex format is complete, no batch draws with it yet.
#include "Include/Renderer2DCamera.glslh"

#pragma stage vertex
layout(location = 0) in vec3 a_WorldPosition;
layout(location = 1) in float a_Thickness;
layout(location = 2) in vec2 a_LocalPosition;
layout(location = 3) in vec4 a_Color;
layout(location = 0) out vec2 v_LocalPosition;
layout(location = 1) out vec4 v_Color;
layout(location = 2) out float v_Thickness;

void main()
{
    v_LocalPosition = a_LocalPosition;
    v_Color = a_Color;
    v_Thickness = a_Thickness;
    gl_Position = u_Camera.ViewProjection * u_Renderer.Transform * vec4(a_WorldPosition, 1.0);
}

#pragma stage fragment
layout(location = 0) in vec2 v_LocalPosition;
layout(location = 1) in vec4 v_Color;
layout(location = 2) in float v_Thickness;
layout(location = 0) out vec4 o_Color;

void main()
{
    const float distance = 1.0 - length(v_LocalPosition);
    float alpha = smoothstep(0.0, 0.005, distance) * smoothstep(v_Thickness + 0.005, v_Thickness, distance);
    if (alpha == 0.0)
        discard;
    o_Color = vec4(v_Color.rgb, v_Color.a * alpha);
}
