#version 450

// Edges from the view normals and the scene depth (interface only: its body comes with the post-processing).
#include "Include/Frame/Camera.glslh"

layout(set = 1, binding = 16) uniform texture2D u_ViewNormalsTexture;
layout(set = 1, binding = 17) uniform texture2D u_DepthTexture;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    o_Color = vec4(0.0);
}
