#pragma once

namespace Tovin::Fuzzing {

// Once per process: the shader library from the build's shader pack (without a started renderer) and an
// active runtime asset manager that keeps memory-only assets, for targets that make materials.
void UseShadersAndMemoryAssets();

} // namespace Tovin::Fuzzing
