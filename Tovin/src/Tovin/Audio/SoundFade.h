#pragma once

#include "Tovin/Audio/SoundInterface.h"

namespace Tovin::Audio {

// A pausing or stopping voice whose fade timer has run out stops now (a stop notifies and resets the
// position) and ends Paused or Stopped; any other state, or time left, comes back unchanged.
inline ESoundPlayState FinishFade(ISound& sound, ESoundPlayState state, double timer)
{
    if (timer > 0.0)
        return state;
    if (state == ESoundPlayState::Pausing) {
        sound.StopNow(false, false);
        return ESoundPlayState::Paused;
    }
    if (state == ESoundPlayState::Stopping) {
        sound.StopNow(true, true);
        return ESoundPlayState::Stopped;
    }
    return state;
}

} // namespace Tovin::Audio
