#include "Tovin/Audio/SoundBank.h"

namespace Tovin {

// No bank is read yet, so none exists to ask.
bool SoundBank::Contains(AssetHandle) const { return false; }

} // namespace Tovin
