#version 450

// Ground-truth ambient occlusion (interface only: its body comes with the ambient occlusion).
#include "Include/Frame/Camera.glslh"
#include "Include/Frame/ScreenData.glslh"

layout(set = 1, binding = 16) uniform texture2D u_WorkingDepth;
layout(set = 1, binding = 17) uniform utexture2D u_HilbertLut;
layout(set = 1, binding = 18) uniform texture2D u_ViewNormal;
layout(set = 1, binding = 19) writeonly uniform uimage2D o_AOwBentNormals;
layout(set = 1, binding = 20) writeonly uniform image2D o_Edges;
layout(set = 1, binding = 21) uniform sampler u_samplerPointClamp;

// The renderer's 80-byte constants, as stored.
layout(push_constant) uniform Constants
{
    vec2 ViewPixelScale;
    float EffectRadius;
    float EffectFalloffRange;
    float RadiusMultiplier;
    float FinalValuePower;
    float DenoiseBlurBeta;
    uint HalfRes;
    float SampleDistributionPower;
    float ThinOccluderCompensation;
    float DepthMIPSamplingOffset;
    int NoiseIndex;
    float ShadowTolerance;
    uint Quality;
    float FarPlane;
    float Blend;
    uint Flag;
    uint Padding0;
    uint Padding1;
    uint Padding2;
} u_Constants;

#pragma stage compute
layout(local_size_x = 16, local_size_y = 16) in;

void main()
{
}
