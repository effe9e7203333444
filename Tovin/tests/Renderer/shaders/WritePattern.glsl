#version 450

// Writes a pattern into a storage image: texel (x, y) holds (16 x, 16 y, 255 Blue, 255) / 255.
layout(local_size_x = 8, local_size_y = 8) in;

layout(set = 0, binding = 0, rgba8) writeonly uniform image2D o_Pattern;

layout(push_constant) uniform Pattern
{
    float Blue;
} u_Pattern;

#pragma stage compute
void main()
{
    const ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(texel, imageSize(o_Pattern))))
        return;
    imageStore(o_Pattern, texel, vec4(vec2(texel) * 16.0 / 255.0, u_Pattern.Blue, 1.0));
}
