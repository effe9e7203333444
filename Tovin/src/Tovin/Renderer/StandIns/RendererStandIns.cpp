#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"

namespace Tovin {

using StandIns::StandInRecorder;

Texture2D::Texture2D(uint32_t width, uint32_t height, uint32_t rgba)
    : m_Width(width), m_Height(height), m_Texels(size_t(width) * height, rgba)
{
}

TextureCube::~TextureCube() { StandInRecorder::Record("TextureCube::~TextureCube"); }

Ref<Texture2D> Renderer::GetWhiteTexture()
{
    static const Ref<Texture2D> s_White = Ref<Texture2D>::Create(1, 1, 0xFFFFFFFFu);
    return s_White;
}

Ref<TextureCube> Renderer::GetBlackCubeTexture()
{
    static const Ref<TextureCube> s_Black = Ref<TextureCube>::Create(1, 0xFF000000u);
    return s_Black;
}

Ref<Environment> Renderer::GetEmptyEnvironment()
{
    static const Ref<Environment> s_Empty = Ref<Environment>::Create(GetBlackCubeTexture(), GetBlackCubeTexture());
    return s_Empty;
}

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
