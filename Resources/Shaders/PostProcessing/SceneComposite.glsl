#version 450

// The final image with the bloom's dirt (Include/Post/SceneCompositeFinal.glslh). SceneComposite-NoDirt.glsl is the
// same image without the dirt read and SceneComposite-AODebug.glsl the ambient-occlusion debug view, programs of
// their own over the same inputs: the CPU device would run their paths for every pixel too.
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
    o_Color = FinalColor(ivec2(gl_FragCoord.xy), true);
}
