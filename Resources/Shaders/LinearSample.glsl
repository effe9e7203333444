#version 450

// One mip from the one above it: each destination texel is the source filtered bilinearly at its centre.
layout(local_size_x = 8, local_size_y = 8) in;

layout(set = 0, binding = 0) uniform texture2D u_InputTexture;
layout(set = 0, binding = 1) uniform sampler u_InputTextureSampler;
layout(set = 0, binding = 2) writeonly uniform image2D o_OutputTexture;

#include "Include/MipUniforms.glslh"

#pragma stage compute
void main()
{
    const ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(texel, imageSize(o_OutputTexture))))
        return;
    const vec2 uv = (vec2(texel) + 0.5) * vec2(u_Uniforms.InvWidth, u_Uniforms.InvHeight);
    // The bilinear weights are computed here rather than by the sampler: a sampler with anisotropy may widen its
    // footprint even at an explicit level. The input is a view of the source mip alone: its level 0, clamped at
    // the edges.
    const ivec2 size = textureSize(sampler2D(u_InputTexture, u_InputTextureSampler), 0);
    const vec2 position = uv * vec2(size) - 0.5;
    const ivec2 first = ivec2(floor(position));
    const vec2 weight = position - vec2(first);
    const ivec2 low = clamp(first, ivec2(0), size - 1);
    const ivec2 high = clamp(first + 1, ivec2(0), size - 1);
    const vec4 top = mix(texelFetch(sampler2D(u_InputTexture, u_InputTextureSampler), ivec2(low.x, low.y), 0),
                         texelFetch(sampler2D(u_InputTexture, u_InputTextureSampler), ivec2(high.x, low.y), 0), weight.x);
    const vec4 bottom = mix(texelFetch(sampler2D(u_InputTexture, u_InputTextureSampler), ivec2(low.x, high.y), 0),
                            texelFetch(sampler2D(u_InputTexture, u_InputTextureSampler), ivec2(high.x, high.y), 0), weight.x);
    imageStore(o_OutputTexture, texel, mix(top, bottom, weight.y));
}
