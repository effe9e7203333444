/*
 * Keeps the overlay's input switch and draws textures through ImGui. Image asks GetTextureID for
 * the identifier on every call instead of storing it, because ImGuiRenderer gives one for the
 * current frame. The switch is a plain variable without a lock.
 */
#include "Tovin/UI/UI.h"

#include <imgui.h>

#include "Tovin/Core/Verify.h"
#include "Tovin/ImGui/ImGuiRenderer.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Texture2D.h"

namespace Tovin::UI {

namespace {
bool s_InputEnabled = true;
}

bool IsInputEnabled() { return s_InputEnabled; }
void SetInputEnabled(bool enabled) { s_InputEnabled = enabled; }
bool WantsTextInput() { return false; }

uint64_t GetTextureID(const Ref<Texture2D>& texture)
{
    // The texture is checked first because the next line already dereferences it.
    TV_CORE_VERIFY(texture, "Texture is null");
    TV_CORE_VERIFY(texture->GetImage(), "Texture's Image is null");
    return ImGuiRenderer::GetFrameTextureID(texture->GetImage()->GetTexture());
}

void Image(const Ref<Texture2D>& texture, const glm::vec2& size, const glm::vec2& uv0, const glm::vec2& uv1, const glm::vec4& tint,
           const glm::vec4& border)
{
    const uint64_t id = GetTextureID(texture);
    ImGui::Image(reinterpret_cast<ImTextureID>(uintptr_t(id)), ImVec2(size.x, size.y), ImVec2(uv0.x, uv0.y), ImVec2(uv1.x, uv1.y),
                 ImVec4(tint.r, tint.g, tint.b, tint.a), ImVec4(border.r, border.g, border.b, border.a));
}

} // namespace Tovin::UI
