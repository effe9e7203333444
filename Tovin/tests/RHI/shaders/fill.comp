#version 450
layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 0, binding = 0, rgba8) uniform writeonly image2D u_Target;
layout(push_constant) uniform Push { vec4 color; } u_Push;
void main() { imageStore(u_Target, ivec2(gl_GlobalInvocationID.xy), u_Push.color); }
