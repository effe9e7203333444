#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Core/Ref.h"

namespace Tovin {
class Scene;
}

namespace Tovin::Fuzzing {

// A player's asset manager without a pack, and the script class of the scene fixtures, for the process.
void SetUpSceneReads();
Ref<Scene> NewFuzzScene();
// A pack whose scene 5 is the canonical scene fixture.
std::vector<uint8_t> CanonicalScenePack();

} // namespace Tovin::Fuzzing
