#version 450

// A mesh program that shows what reached it: each instance is placed by the slot the draw's transform offset
// and the instance index select, and its fragments write the draw's four push words, one per target.
#include "Include/MeshDrawData.glslh"

// A placement per slot: the centre (xy) and the half-size (z) in clip space.
layout(std430, set = 1, binding = 0) readonly buffer Placements
{
    vec4 Slots[];
} r_Placements;

#pragma stage vertex
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_QTangent;
layout(location = 2) in vec2 a_TexCoord;

void main()
{
    const vec4 placement = r_Placements.Slots[u_DrawData.TransformOffset + gl_InstanceIndex];
    // The unit box's x and y at the slot; the other attributes are read so that the layout is consumed.
    const float unused = (a_QTangent.x + a_TexCoord.x) * 0.0;
    gl_Position = vec4(a_Position.xy * 2.0 * placement.z + placement.xy, 0.5 + unused, 1.0);
}

#pragma stage fragment
layout(location = 0) out uint o_Word0;
layout(location = 1) out uint o_Word1;
layout(location = 2) out uint o_Word2;
layout(location = 3) out uint o_Word3;

void main()
{
    o_Word0 = u_DrawData.TransformOffset;
    o_Word1 = u_DrawData.PassValue;
    o_Word2 = u_DrawData.SkinningWord2;
    o_Word3 = u_DrawData.SkinningWord3;
}
