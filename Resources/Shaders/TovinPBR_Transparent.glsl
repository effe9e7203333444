#version 450

// Transparent meshes with a physically based material: the sun's diffuse light without shadows, alpha from the
// transparency. The scene renderer collects transparent meshes but draws none yet.
#include "Include/TransparentMaterial.glslh"
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/SceneData.glslh"
#define TV_DRAW u_MaterialUniforms

#pragma stage vertex
#include "Include/Mesh/Vertex.glslh"
layout(location = 0) out vec3 v_Normal;
layout(location = 1) out vec2 v_TexCoord;

void main()
{
    const mat4 meshMatrix = MeshMatrix();
    v_Normal = MeshWorldFrame(meshMatrix)[2];
    v_TexCoord = a_TexCoord;
    gl_Position = MeshClipPosition(u_Camera.ViewProjection, MeshWorldPosition(meshMatrix));
}

#pragma stage fragment
layout(location = 0) in vec3 v_Normal;
layout(location = 1) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    const vec2 uv = v_TexCoord * u_MaterialUniforms.UVScale + u_MaterialUniforms.UVOffset;
    const vec3 albedo = texture(sampler2D(u_AlbedoTexture, u_AlbedoTextureSampler), uv).rgb * u_MaterialUniforms.AlbedoColor;
    const vec3 toLight = dot(u_Scene.MainLightDirection, u_Scene.MainLightDirection) > 0.0 ? normalize(u_Scene.MainLightDirection) : vec3(0.0);
    const float nDotL = max(dot(normalize(v_Normal), toLight), 0.0);
    const vec3 light = u_Scene.MainLightRadiance * u_Scene.MainLightIntensity * nDotL / 3.14159265359;
    o_Color = vec4(albedo * (light + u_MaterialUniforms.Emission), 1.0 - u_MaterialUniforms.Transparency);
}
