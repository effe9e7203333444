#pragma once

#include <cstdint>
#include <memory>

#include "Tovin/Audio/SoundInterface.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"

namespace Tovin {
class SoundConfig;
}

namespace Tovin::Audio {

// One voice slot of the engine: the sound playing in it, the config it was started with, and the object,
// event and scene it plays for. The slot keeps its sound after a release until the next one replaces it.
// Audio thread.
class SoundObject {
    std::unique_ptr<ISound> m_Sound; // first, so it outlives the config reference on destruction

public:
    SoundObject();
    virtual ~SoundObject();
    SoundObject(const SoundObject&) = delete;
    SoundObject& operator=(const SoundObject&) = delete;

    // Takes the new sound, destroys the previous one, and returns the stored pointer.
    ISound* SetSound(std::unique_ptr<ISound> sound);
    ISound* GetSound() const { return m_Sound.get(); }

    Ref<SoundConfig> Config;
    int32_t SlotIndex = -1;
    UUID ObjectID = 0;
    uint32_t EventID = 0;
    UUID SceneID = 0;
};

} // namespace Tovin::Audio
