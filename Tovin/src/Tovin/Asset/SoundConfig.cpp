/*
 * Creates sound configs with a default spatialization block attached, so Spatialization starts out
 * non-null.
 */
#include "Tovin/Asset/SoundConfig.h"

namespace Tovin {

Ref<SoundConfig> SoundConfig::Create()
{
    Ref<SoundConfig> config = Ref<SoundConfig>::Create();
    config->Spatialization = Ref<SpatializationConfig>::Create();
    return config;
}

} // namespace Tovin
