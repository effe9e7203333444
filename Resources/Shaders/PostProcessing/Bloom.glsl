#version 450

// The bloom chain: prefilter, downsample and upsample by Mode (interface only: its body comes with the post-processing).
// The material of one stage: its destination mip and its sources.
layout(set = 0, binding = 0) writeonly uniform image2D o_Image;
layout(set = 0, binding = 1) uniform texture2D u_Texture;
layout(set = 0, binding = 2) uniform texture2D u_BloomTexture;

layout(push_constant) uniform Params
{
    float Threshold;
    float ThresholdMinusKnee;
    float DoubleKnee;
    float QuarterOverKnee;
    float UpsampleWidth;
    float UpsampleHeight;
    float Unused0;
    float Unused1;
    float LOD;
    uint Mode; // 0 prefilter, 1 downsample, 2 first upsample, 3 upsample
} u_Params;

#pragma stage compute
layout(local_size_x = 4, local_size_y = 4) in;

void main()
{
}
