#version 450
#extension GL_EXT_samplerless_texture_functions : require

// One mip of an unsigned-integer image from the one above it: the floor of the mean of the 2 x 2 source texels.
layout(local_size_x = 8, local_size_y = 8) in;

layout(set = 0, binding = 0) uniform utexture2D u_InputTexture;
layout(set = 0, binding = 1) writeonly uniform uimage2D o_OutputTexture;

#include "Include/MipUniforms.glslh"

#pragma stage compute
void main()
{
    const ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(texel, imageSize(o_OutputTexture))))
        return;
    // The input is a view of the source mip alone: its level 0.
    const ivec2 last = textureSize(u_InputTexture, 0) - 1;
    uvec4 sum = uvec4(0);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++)
            sum += texelFetch(u_InputTexture, min(texel * 2 + ivec2(x, y), last), 0);
    imageStore(o_OutputTexture, texel, sum / 4u);
}
