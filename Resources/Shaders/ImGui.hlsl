#version 450

// The overlay's triangles: positions in display coordinates, one texture per draw command.
layout(set = 0, binding = 0) uniform texture2D u_Texture;
layout(set = 0, binding = 1) uniform sampler u_Sampler;

layout(push_constant) uniform Uniforms
{
    vec2 Scale;
    vec2 Translate;
    uint Flags;
} u_Uniforms;

#pragma stage vertex
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_TexCoord;
layout(location = 2) in vec4 a_Color;
layout(location = 0) out vec2 v_TexCoord;
layout(location = 1) out vec4 v_Color;

void main()
{
    v_TexCoord = a_TexCoord;
    v_Color = a_Color;
    // The overlay counts rows from the top; clip space counts them from the bottom.
    const vec2 position = a_Position * u_Uniforms.Scale + u_Uniforms.Translate;
    gl_Position = vec4(position.x, -position.y, 0.0, 1.0);
}

#pragma stage fragment
layout(location = 0) in vec2 v_TexCoord;
layout(location = 1) in vec4 v_Color;
layout(location = 0) out vec4 o_Color;

void main()
{
    o_Color = v_Color * texture(sampler2D(u_Texture, u_Sampler), v_TexCoord);
}
