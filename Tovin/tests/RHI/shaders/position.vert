#version 450
layout(location = 0) in vec2 a_Position;
void main() { gl_Position = vec4(a_Position, 0.5, 1.0); }
