/*
 * Implements the placeholder texture, cube, environment and font, and hands out one shared
 * instance of each. The instances are function-local statics, which C++ initialises once even when
 * several threads make the first call.
 */
#include "Tovin/Asset/StandIns/RendererStandIns.h"

namespace Tovin::RendererStandIns {

// Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits.
Texture2D::Texture2D(uint32_t width, uint32_t height, uint32_t rgba)
    : m_Width(width), m_Height(height), m_Texels(size_t(width) * height, rgba)
{
}

TextureCube::TextureCube(uint32_t faceSize, uint32_t rgba) : m_FaceSize(faceSize), m_Texel(rgba) {}

Ref<Texture2D> GetWhiteTexture()
{
    static const Ref<Texture2D> s_White = Ref<Texture2D>::Create(1, 1, 0xFFFFFFFFu);
    return s_White;
}

Ref<TextureCube> GetBlackCubeTexture()
{
    static const Ref<TextureCube> s_Black = Ref<TextureCube>::Create(1, 0xFF000000u);
    return s_Black;
}

Ref<Environment> GetEmptyEnvironment()
{
    // Fetching the cube through its getter creates it first if needed, so call order does not
    // matter.
    static const Ref<Environment> s_Empty = Ref<Environment>::Create(GetBlackCubeTexture(), GetBlackCubeTexture());
    return s_Empty;
}

Ref<Font> GetDefaultFont()
{
    // No font file ships yet, so the default font carries no glyph data.
    static const Ref<Font> s_Default = Ref<Font>::Create("Default", std::vector<uint8_t> {});
    return s_Default;
}

} // namespace Tovin::RendererStandIns
