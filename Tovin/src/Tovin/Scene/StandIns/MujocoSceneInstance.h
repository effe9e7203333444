#pragma once

#include "Tovin/Core/Ref.h"

namespace Tovin {

// Reference-counted shell of a live MuJoCo model, until the MuJoCo simulation exists.
class MujocoSceneInstance : public RefCounted {};

} // namespace Tovin
