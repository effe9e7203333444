#version 450

// The scene renderer's compute passes: depth pyramid, reflections, bloom, light culling, ambient occlusion and
// anti-aliasing (minimal body until the scene renderer dispatches them).
#pragma stage compute
layout(local_size_x = 8, local_size_y = 8) in;

void main()
{
}
