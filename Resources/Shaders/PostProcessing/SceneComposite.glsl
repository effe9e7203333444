#version 450

// The final image: the scene colour and the bloom under the camera's exposure, tone-mapped (ACES fit) and
// encoded for display (gamma 2.2), alpha = opacity; or the ambient-occlusion term in its debug view. Inputs of
// the render size are read texel for texel.
#extension GL_EXT_samplerless_texture_functions : require
#include "Include/Frame/Camera.glslh"

layout(set = 1, binding = 16) uniform texture2D u_Texture;
layout(set = 1, binding = 17) uniform texture2D u_BloomTexture;
layout(set = 1, binding = 18) uniform texture2D u_BloomDirtTexture;
layout(set = 1, binding = 19) uniform texture2D u_DepthTexture;
layout(set = 1, binding = 20) uniform texture2D u_TransparentDepthTexture;
layout(set = 1, binding = 21) uniform texture2D u_EdgeTexture; // white while edge detection does not exist
layout(set = 1, binding = 22) uniform utexture2D u_AODebugTexture;

layout(push_constant) uniform Uniforms
{
    float Exposure;
    float BloomIntensity;
    float BloomDirtIntensity;
    float Opacity;
    float Time;
    int AODebugView;
} u_Uniforms;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/AOTerm.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

vec3 ToneMapACES(vec3 color)
{
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    return clamp((color * (a * color + b)) / (color * (c * color + d) + e), 0.0, 1.0);
}

// The texel of `texture` over the same part of the image as `pixel` of the scene colour: pixel * to / from in
// integers. The CPU device divides integers one lane at a time; the float quotient is within one of the integer
// one and is corrected to it.
ivec2 Scaled(ivec2 pixel, ivec2 from, ivec2 to)
{
    const ivec2 divisor = max(from, ivec2(1));
    const ivec2 product = pixel * to;
    ivec2 quotient = ivec2(vec2(product) / vec2(divisor));
    quotient -= ivec2(greaterThan(quotient * divisor, product));
    quotient += ivec2(lessThanEqual((quotient + 1) * divisor, product));
    return clamp(quotient, ivec2(0), to - 1);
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
    if (u_Uniforms.AODebugView != 0) {
        const ivec2 aoSize = textureSize(u_AODebugTexture, 0);
        const float ao = DecodeAO(texelFetch(u_AODebugTexture, Scaled(pixel, size, aoSize), 0).r);
        o_Color = vec4(vec3(ao), 1.0);
        return;
    }
    vec3 color = texelFetch(u_Texture, clamp(pixel, ivec2(0), size - 1), 0).rgb;
    const ivec2 bloomSize = textureSize(u_BloomTexture, 0);
    const vec3 bloom = texelFetch(u_BloomTexture, Scaled(pixel, size, bloomSize), 0).rgb;
    const ivec2 dirtSize = textureSize(u_BloomDirtTexture, 0);
    const vec3 dirt = texelFetch(u_BloomDirtTexture, Scaled(pixel, size, dirtSize), 0).rgb;
    color += bloom * u_Uniforms.BloomIntensity + bloom * dirt * u_Uniforms.BloomDirtIntensity;
    color = ToneMapACES(max(color, vec3(0.0)) * u_Uniforms.Exposure);
    o_Color = vec4(EncodeGamma(color), u_Uniforms.Opacity);
}
