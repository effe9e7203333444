#version 450
// Every vertex at one point: the triangles have no area and leave the rasteriser at once.
void main() { gl_Position = vec4(0.0, 0.0, 0.5, 1.0); }
