#version 450

// The sky behind the scene: the environment's radiance cube along each pixel's view ray, at the sky light's LOD
// and intensity (black without a sky light).
#include "Include/Frame/Camera.glslh"

layout(set = 0, binding = 0) uniform textureCube u_Texture;
layout(set = 0, binding = 1) uniform sampler u_TextureSampler; // the material's default linear sampler

layout(push_constant) uniform Uniforms
{
    float TextureLod;
    float Intensity;
} u_Uniforms;

#pragma stage vertex
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_TexCoord;
layout(location = 0) out vec4 v_Ray;

// The view ray of a corner on the far plane in world axes (xyz) and its homogeneous w: both vary linearly over the
// screen, so the rasteriser interpolates them and each pixel only divides and normalises.
void main()
{
    const vec4 view = u_Camera.InverseProjection * vec4(a_Position.xy, 1.0, 1.0);
    v_Ray = vec4(mat3(u_Camera.InverseView) * view.xyz, view.w);
    gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}

#pragma stage fragment
layout(location = 0) in vec4 v_Ray;
layout(location = 0) out vec4 o_Color;

void main()
{
    const vec3 direction = normalize(v_Ray.xyz / v_Ray.w);
    const vec3 sky = textureLod(samplerCube(u_Texture, u_TextureSampler), direction, u_Uniforms.TextureLod).rgb;
    o_Color = vec4(sky * u_Uniforms.Intensity, 1.0);
}
