#version 450

// The scene composite's ambient-occlusion debug view: the visibility term in place of the final image, read at
// the pixel's place in the AO image. The pass draws this program instead of SceneComposite.glsl while the view
// is on; it binds and pushes what that one does.
#include "Include/Frame/Camera.glslh"
#include "Include/Post/SceneCompositeInputs.glslh"

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/AOTerm.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    const ivec2 pixel = ivec2(gl_FragCoord.xy);
    const ivec2 size = textureSize(u_Texture, 0);
    const ivec2 aoSize = textureSize(u_AODebugTexture, 0);
    const float ao = DecodeAO(texelFetch(u_AODebugTexture, Scaled(pixel, size, aoSize), 0).r);
    o_Color = vec4(vec3(ao), 1.0);
}
