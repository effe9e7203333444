#pragma once

#include <string>
#include <vector>

#include "ShaderCompiler.h"
#include "Tovin/Renderer/ShaderPackFormat/ShaderReflectionData.h"

namespace Tovin::ShaderBuild {

// The program's reflection block from its SPIR-V: descriptor sets (stages ORed across the program), the
// "<texture>Sampler" pairs, named resources, the push-constant block as the one shader buffer and push
// range, and the input declarations the runtime makes from them. What the runtime's devices cannot bind
// throws BuildError naming the source and the resource.
ShaderReflectionData ReflectProgram(const std::vector<CompiledStage>& stages, const std::string& source);

} // namespace Tovin::ShaderBuild
