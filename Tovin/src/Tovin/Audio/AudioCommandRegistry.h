#pragma once

#include "Tovin/Core/Ref.h"

namespace Tovin {

// A project's named audio commands. The project only owns it here; the audio engine fills and activates it.
class AudioCommandRegistry : public RefCounted {
public:
    ~AudioCommandRegistry() override = default;
};

} // namespace Tovin
