#pragma once

#include <cstdint>

#include "Tovin/Renderer/SceneRenderer.h"

namespace Tovin {

// The scene renderer set-up of the recording writers: four shadow cascades, the jump-flood composite,
// the viewport preset to the camera's size and every render command run inline on the flushing thread.
SceneRendererSpecification MakeRecordingSpecification(uint32_t width, uint32_t height);

} // namespace Tovin
