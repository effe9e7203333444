#version 450

// An equirectangular image onto the six faces of a cube map. The image's top row looks up (+Y), its left
// edge looks down -X, and its centre column looks down +X.
layout(local_size_x = 32, local_size_y = 32) in;

layout(set = 0, binding = 0) writeonly uniform imageCube o_CubeMap;
layout(set = 0, binding = 1) uniform texture2D u_EquirectangularTex;
#include "Include/EnvironmentSamplers.glslh"
#include "Include/EnvironmentSampling.glslh"

const float PI = 3.14159265359;

#pragma stage compute
void main()
{
    const uvec3 texel = gl_GlobalInvocationID;
    const ivec2 size = imageSize(o_CubeMap);
    if (texel.x >= uint(size.x) || texel.y >= uint(size.y))
        return;
    const vec3 direction = CubeFaceDirection(texel, vec2(size));
    const float longitude = atan(direction.z, direction.x);
    const float colatitude = acos(clamp(direction.y, -1.0, 1.0));
    const vec2 uv = vec2(longitude / (2.0 * PI) + 0.5, colatitude / PI);
    const vec3 color = textureLod(sampler2D(u_EquirectangularTex, r_LinearSampler), uv, 0.0).rgb;
    imageStore(o_CubeMap, ivec3(texel), vec4(min(color, vec3(65000.0)), 1.0));
}
