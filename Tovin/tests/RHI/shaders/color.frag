#version 450
layout(push_constant) uniform Push { vec4 color; } u_Push;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = u_Push.color; }
