#version 450
#extension GL_EXT_samplerless_texture_functions : require
// One mip from the one above it: each texel is the largest of the 2x2 it covers.
layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 0, binding = 0) uniform texture2D u_Source;
layout(set = 0, binding = 1, rgba8) uniform writeonly image2D u_Target;
void main()
{
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(p, imageSize(u_Target))))
        return;
    vec4 a = texelFetch(u_Source, p * 2, 0);
    vec4 b = texelFetch(u_Source, p * 2 + ivec2(1, 0), 0);
    vec4 c = texelFetch(u_Source, p * 2 + ivec2(0, 1), 0);
    vec4 d = texelFetch(u_Source, p * 2 + ivec2(1, 1), 0);
    imageStore(u_Target, p, max(max(a, b), max(c, d)));
}
