#pragma once

#include "Tovin/Core/Ref.h"

namespace Tovin {

// Records physics frames for the capture viewer. No back end records yet: the API hands out none.
class PhysicsCaptureManager : public RefCounted {
public:
    virtual ~PhysicsCaptureManager() = default;
};

} // namespace Tovin
