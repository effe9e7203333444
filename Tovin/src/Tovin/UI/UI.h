#pragma once

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"

namespace Tovin {
class Texture2D;
}

namespace Tovin::UI {

// The overlay UI's input switches. While the overlay is off (the player draws none) this only keeps
// the switch; nothing ever asks for text input. Main thread only.
bool IsInputEnabled();
// Disabled: the overlay takes neither the mouse nor keyboard navigation.
void SetInputEnabled(bool enabled);
// True while an overlay text field has the keyboard.
bool WantsTextInput();

// Draws the texture in the ImGui window being built. Its identifier holds until the next ImGui frame
// begins. A null texture or image is fatal.
void Image(const Ref<Texture2D>& texture, const glm::vec2& size, const glm::vec2& uv0 = glm::vec2(0.0f),
           const glm::vec2& uv1 = glm::vec2(1.0f), const glm::vec4& tint = glm::vec4(1.0f),
           const glm::vec4& border = glm::vec4(0.0f));
// The identifier Image draws the texture with in the current frame.
uint64_t GetTextureID(const Ref<Texture2D>& texture);

} // namespace Tovin::UI
