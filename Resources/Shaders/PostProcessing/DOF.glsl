#version 450

// Depth of field over the final image: each pixel gathers a golden-angle disc whose radius (in pixels) grows with
// its distance from the focus plane, up to the blur size; a sample counts only as far as its own blur reaches the
// pixel, so sharp foreground does not bleed into the blur around it.
#include "Include/Frame/Camera.glslh"

layout(set = 1, binding = 16) uniform texture2D u_Texture;
layout(set = 1, binding = 17) uniform texture2D u_DepthTexture;

layout(push_constant) uniform Uniforms
{
    vec2 DOFParams; // focus distance, blur size
} u_Uniforms;

#pragma stage vertex
#include "Include/Quad.glslh"

#pragma stage fragment
#include "Include/Post/Fetch.glslh"
layout(location = 0) in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

const int kSamples = 32;
const float kGoldenAngle = 2.39996323;

float BlurRadius(ivec2 pixel)
{
    const float depth = FetchClamped(u_DepthTexture, pixel, 0).r;
    const float distance_ = depth <= 0.0 ? 1e30 : ViewDepthFromLinearize(depth, u_Camera.DepthLinearize);
    const float focus = max(u_Uniforms.DOFParams.x, 1e-3);
    return clamp(abs(distance_ - focus) / focus, 0.0, 1.0) * max(u_Uniforms.DOFParams.y, 0.0);
}

void main()
{
    const ivec2 pixel = ivec2(gl_FragCoord.xy);
    const float radius = BlurRadius(pixel);
    vec3 sum = FetchClamped(u_Texture, pixel, 0).rgb;
    float weight = 1.0;
    if (radius >= 0.5) {
        for (int i = 1; i <= kSamples; i++) {
            const float r = radius * sqrt(float(i) / float(kSamples));
            const float angle = float(i) * kGoldenAngle;
            const ivec2 tap = pixel + ivec2(round(vec2(cos(angle), sin(angle)) * r));
            const float reach = clamp(BlurRadius(tap) - r + 1.0, 0.0, 1.0);
            sum += FetchClamped(u_Texture, tap, 0).rgb * reach;
            weight += reach;
        }
    }
    o_Color = vec4(sum / weight, 1.0);
}
