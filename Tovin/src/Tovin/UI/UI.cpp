#include "Tovin/UI/UI.h"

namespace Tovin::UI {

namespace {
bool s_InputEnabled = true;
}

bool IsInputEnabled() { return s_InputEnabled; }
void SetInputEnabled(bool enabled) { s_InputEnabled = enabled; }
bool WantsTextInput() { return false; }

} // namespace Tovin::UI
