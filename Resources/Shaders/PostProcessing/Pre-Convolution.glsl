#version 450

// The pre-convolved colour pyramid the reflections read by roughness: Mode 0 copies the scene colour into mip 0;
// Mode 1 halves mip PrevLod and blurs it horizontally, Mode 2 blurs the result vertically at its own size (a
// 7-tap Gaussian each, sigma about 1.5 texels).
layout(set = 0, binding = 0) writeonly uniform image2D o_Image;
layout(set = 0, binding = 1) uniform texture2D u_Input;

layout(push_constant) uniform Params
{
    uint PrevLod;
    uint Mode; // 0 copy, 1 and 2 the blur directions
} u_Params;

#pragma stage compute
#include "Include/Post/Fetch.glslh"
layout(local_size_x = 16, local_size_y = 16) in;

const float kWeights[4] = float[](0.266346, 0.215007, 0.113085, 0.038735);

void main()
{
    const ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
    const ivec2 size = imageSize(o_Image);
    if (any(greaterThanEqual(texel, size)))
        return;
    vec4 color;
    if (u_Params.Mode == 0u) {
        color = FetchClamped(u_Input, texel, 0);
    } else {
        const vec2 uv = (vec2(texel) + 0.5) / vec2(size);
        const vec2 step = u_Params.Mode == 1u ? vec2(1.0 / float(textureSize(u_Input, 0).x), 0.0)
                                              : vec2(0.0, 1.0 / float(size.y));
        color = SampleBilinear(u_Input, uv, 0) * kWeights[0];
        for (int i = 1; i < 4; i++)
            color += (SampleBilinear(u_Input, uv + step * float(i), 0) + SampleBilinear(u_Input, uv - step * float(i), 0)) * kWeights[i];
    }
    imageStore(o_Image, texel, color);
}
