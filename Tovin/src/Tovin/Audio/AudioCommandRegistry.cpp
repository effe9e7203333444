#include "Tovin/Audio/AudioCommandRegistry.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"

namespace Tovin {

namespace {
    Ref<AudioCommandRegistry> s_ActiveRegistry;
}

void AudioCommandRegistry::Init(const Ref<AudioCommandRegistry>& registry)
{
    StandIns::StandInRecorder::Record("AudioCommandRegistry::Init");
    if (registry)
        s_ActiveRegistry = registry;
}

void AudioCommandRegistry::Shutdown()
{
    StandIns::StandInRecorder::Record("AudioCommandRegistry::Shutdown");
    s_ActiveRegistry = nullptr;
}

Ref<AudioCommandRegistry> AudioCommandRegistry::GetActive() { return s_ActiveRegistry; }

} // namespace Tovin
