#pragma once

#include "Tovin/Core/Ref.h"

namespace Tovin {

// A project's named audio commands. The project owns one; activation makes it the active registry. Filling it
// from the project's command file belongs to the audio engine and is not done here yet.
class AudioCommandRegistry : public RefCounted {
public:
    ~AudioCommandRegistry() override = default;

    // Main thread. A null registry leaves the active one as it is.
    static void Init(const Ref<AudioCommandRegistry>& registry);
    // Clears the active registry reference.
    static void Shutdown();
    static Ref<AudioCommandRegistry> GetActive();
};

} // namespace Tovin
