#pragma once

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"

namespace Tovin {

// The loaded sound bank of the player: the audio data of the project's sounds.
class SoundBank : public RefCounted {
public:
    bool Contains(AssetHandle handle) const;
};

} // namespace Tovin
