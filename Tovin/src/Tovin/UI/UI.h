#pragma once

namespace Tovin::UI {

// The overlay UI's input switches. While the overlay is off (the player draws none) this only keeps
// the switch; nothing ever asks for text input. Main thread only.
bool IsInputEnabled();
// Disabled: the overlay takes neither the mouse nor keyboard navigation.
void SetInputEnabled(bool enabled);
// True while an overlay text field has the keyboard.
bool WantsTextInput();

} // namespace Tovin::UI
