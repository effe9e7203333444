/*
 * Implements the voice slot's sound replacement, after which pointers to the previous sound are
 * invalid.
 */
#include "Tovin/Audio/SoundObject.h"

#include "Tovin/Asset/SoundConfig.h"

namespace Tovin::Audio {

SoundObject::SoundObject() = default;

SoundObject::~SoundObject() = default;

ISound* SoundObject::SetSound(std::unique_ptr<ISound> sound)
{
    m_Sound = std::move(sound);
    return m_Sound.get();
}

} // namespace Tovin::Audio
