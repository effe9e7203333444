#version 450

// The final image while the bloom's dirt adds nothing (the dirt image is the renderer's black texture, its intensity
// is 0 or bloom is off): SceneComposite.glsl without the dirt read. It binds and pushes what that one does.
#include "Include/Frame/Camera.glslh"
#include "Include/Post/SceneCompositeInputs.glslh"

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/SceneCompositeFinal.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

void main()
{
    o_Color = FinalColor(ivec2(gl_FragCoord.xy), false);
}
