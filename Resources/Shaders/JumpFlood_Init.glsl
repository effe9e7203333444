#version 450

// Seeds the outline's jump flood from the selection mask: a covered pixel stores its own pixel centre, any other
// (-1, -1), "no seed yet".
layout(set = 1, binding = 16) uniform texture2D u_Texture;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/Fetch.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    const float mask = FetchClamped(u_Texture, ivec2(gl_FragCoord.xy), 0).r;
    o_Color = mask > 0.5 ? vec4(gl_FragCoord.xy, 0.0, 1.0) : vec4(-1.0, -1.0, 0.0, 1.0);
}
