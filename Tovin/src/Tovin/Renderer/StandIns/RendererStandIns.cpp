#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Renderer/Font.h"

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

} // namespace Tovin
