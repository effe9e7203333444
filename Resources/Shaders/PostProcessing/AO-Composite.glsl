#version 450

// Darkens the scene colour by the ambient-occlusion term of a full-size image (the target multiplies by what this
// writes). AO-Composite-HalfRes.glsl is the half-size program; the pass picks one by the resolution setting.
#extension GL_EXT_samplerless_texture_functions : require

layout(set = 1, binding = 16) uniform utexture2D u_GTAOTex;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/AOTerm.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    const ivec2 aoSize = textureSize(u_GTAOTex, 0);
    const ivec2 pixel = ivec2(gl_FragCoord.xy);
    const float ao = DecodeAO(texelFetch(u_GTAOTex, clamp(pixel, ivec2(0), aoSize - 1), 0).r);
    o_Color = vec4(vec3(ao), 1.0);
}
