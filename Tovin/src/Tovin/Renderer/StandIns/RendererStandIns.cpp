#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Scene/Components/RenderComponents.h"

namespace Tovin {

using StandIns::StandInRecorder;

void Font::Init() { StandInRecorder::Record("Font::Init"); }
void Font::Shutdown() { StandInRecorder::Record("Font::Shutdown"); }

Ref<Font> Font::GetDefaultFont()
{
    // No font file ships yet, so the default font carries no glyph data.
    // Its own handle, so a text component can tell it from "no font".
    static const Ref<Font> s_Default = [] {
        Ref<Font> font = Ref<Font>::Create("Default", std::vector<uint8_t> {});
        font->Handle = AssetHandle();
        return font;
    }();
    return s_Default;
}

Ref<Font> Font::GetDefaultMonospacedFont()
{
    static const Ref<Font> s_Monospaced = [] {
        Ref<Font> font = Ref<Font>::Create("DefaultMonospaced", std::vector<uint8_t> {});
        font->Handle = AssetHandle();
        return font;
    }();
    return s_Monospaced;
}

Ref<Font> Font::GetFontAssetForTextComponent(const TextComponent& component)
{
    const Ref<Font> defaultFont = GetDefaultFont();
    if (component.FontHandle == defaultFont->Handle || !AssetManager::IsAssetHandleValid(component.FontHandle))
        return defaultFont;
    return AssetManager::GetAsset<Font>(component.FontHandle);
}

} // namespace Tovin
