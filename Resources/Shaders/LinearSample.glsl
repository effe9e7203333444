#version 450

// One mip from the one above it: each destination texel samples the source bilinearly at its centre.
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
    imageStore(o_OutputTexture, texel, textureLod(sampler2D(u_InputTexture, u_InputTextureSampler), uv, float(u_Uniforms.SourceMip)));
}
