#version 450

// The final image: the scene colour and the bloom under the camera's exposure, tone-mapped (ACES fit) and
// encoded for display (gamma 2.2), alpha = opacity. The ambient-occlusion debug view is a program of its own
// (SceneComposite-AODebug.glsl) over the same inputs: the CPU device would run its path for every pixel too.
#include "Include/Frame/Camera.glslh"
#include "Include/Post/SceneCompositeInputs.glslh"

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

vec3 ToneMapACES(vec3 color)
{
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    return clamp((color * (a * color + b)) / (color * (c * color + d) + e), 0.0, 1.0);
}

// The display encoding x^(1 / 2.2) over the tone-mapped 0 to 1, as a polynomial in the fourth root of x, within
// 0.0003 of the power everywhere (under a tenth of an 8-bit step): two square roots and four products, where the
// CPU device's power is a logarithm and an exponential per channel.
vec3 EncodeGamma(vec3 color)
{
    const vec3 q = sqrt(sqrt(color));
    // (It ends 0.0003 above 1 at 1: white stays white.)
    return min(q * (0.0384983858 + q * (1.21418528 + q * (-0.372389892 + q * 0.119992380))), vec3(1.0));
}

void main()
{
    const ivec2 pixel = ivec2(gl_FragCoord.xy);
    const ivec2 size = textureSize(u_Texture, 0);
    vec3 color = texelFetch(u_Texture, clamp(pixel, ivec2(0), size - 1), 0).rgb;
    const ivec2 bloomSize = textureSize(u_BloomTexture, 0);
    const vec3 bloom = texelFetch(u_BloomTexture, Scaled(pixel, size, bloomSize), 0).rgb;
    const ivec2 dirtSize = textureSize(u_BloomDirtTexture, 0);
    const vec3 dirt = texelFetch(u_BloomDirtTexture, Scaled(pixel, size, dirtSize), 0).rgb;
    color += bloom * u_Uniforms.BloomIntensity + bloom * dirt * u_Uniforms.BloomDirtIntensity;
    color = ToneMapACES(max(color, vec3(0.0)) * u_Uniforms.Exposure);
    o_Color = vec4(EncodeGamma(color), u_Uniforms.Opacity);
}
