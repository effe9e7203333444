#pragma once

#include <cstdint>
#include <vector>

#include "ShaderTools/ShaderPackWriter.h"

namespace Tovin::Testing {

// A reflection block with an entry in every map and list: set 0 holds a uniform buffer, a read-only storage
// buffer, a texture paired with its sampler and a storage image; one named resource; the push block
// "u_Push" {A float at 0, B vec3 at 4} of 16 bytes for vertex and fragment.
ShaderReflectionData SampleReflection();

// Words that stand for a module: a SPIR-V header, then `count` words that differ by seed (the null device
// checks only the header).
std::vector<uint32_t> SampleWords(uint32_t seed, uint32_t count = 4);

// "Resources/Shaders/Renderer2D.glsl" (vertex and fragment, SampleReflection) and
// "Resources/Shaders/LinearSample.glsl" (compute, no sets) written by the pack writer.
ShaderPackWriter SamplePackWriter();

} // namespace Tovin::Testing
