#version 450

// Darkens the scene colour by the ambient-occlusion term of a half-size image (the target multiplies by what this
// writes): the four nearest half-size texels are weighted by how close their working depth is to the pixel's,
// DepthSigma being the relative depth difference that halves a weight. AO-Composite.glsl is the full-size program;
// the pass picks one by the resolution setting, so neither pays for the other's path on a device that runs both
// sides of a branch. HalfRes carries the pass's setting bits (bit 0 always set here) and is not read.
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/ScreenData.glslh"

layout(set = 1, binding = 16) uniform utexture2D u_GTAOTex;
layout(set = 1, binding = 17) uniform texture2D u_WorkingDepth;

layout(push_constant) uniform Uniforms
{
    int HalfRes;
    float DepthSigma;
} u_Uniforms;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/AOTerm.glslh"
#include "Include/Post/Fetch.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    const ivec2 aoSize = textureSize(u_GTAOTex, 0);
    const ivec2 pixel = ivec2(gl_FragCoord.xy);
    const float depth = FetchClamped(u_WorkingDepth, pixel, 0).r;
    const vec2 position = gl_FragCoord.xy * 0.5 - 0.5;
    const ivec2 base = ivec2(floor(position));
    const vec2 f = position - vec2(base);
    const float sigma = max(u_Uniforms.DepthSigma, 1e-4) * max(depth, 1e-4);
    float sum = 0.0, weightSum = 0.0;
    for (int i = 0; i < 4; i++) {
        const ivec2 o = ivec2(i & 1, i >> 1);
        const ivec2 texel = clamp(base + o, ivec2(0), aoSize - 1);
        const float bilinear = (o.x == 1 ? f.x : 1.0 - f.x) * (o.y == 1 ? f.y : 1.0 - f.y);
        const float difference = FetchClamped(u_WorkingDepth, texel * 2, 0).r - depth;
        const float weight = bilinear * exp2(-difference * difference / (sigma * sigma)) + 1e-5;
        sum += DecodeAO(texelFetch(u_GTAOTex, texel, 0).r) * weight;
        weightSum += weight;
    }
    const float ao = sum / weightSum;
    o_Color = vec4(vec3(ao), 1.0);
}
