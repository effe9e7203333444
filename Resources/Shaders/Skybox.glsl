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
layout(location = 0) out vec2 v_Ndc;

void main()
{
    v_Ndc = a_Position.xy;
    gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}

#pragma stage fragment
layout(location = 0) in vec2 v_Ndc;
layout(location = 0) out vec4 o_Color;

void main()
{
    const vec4 view = u_Camera.InverseProjection * vec4(v_Ndc, 1.0, 1.0);
    const vec3 direction = normalize(mat3(u_Camera.InverseView) * (view.xyz / view.w));
    const vec3 sky = textureLod(samplerCube(u_Texture, u_TextureSampler), direction, u_Uniforms.TextureLod).rgb;
    o_Color = vec4(sky * u_Uniforms.Intensity, 1.0);
}
