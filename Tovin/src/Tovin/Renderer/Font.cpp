/*
 * Turns font bytes into glyph geometry and an atlas texture, and holds the two default fonts. File
 * and memory fonts both end in CreateAtlas, which lays out the glyphs, looks for their texels in
 * the disk cache and renders them only when the cache has no match. A deferred font gets there
 * later, when a getter calls EnsureLoaded. The default fonts live in two statics shared by Init,
 * the getters and Shutdown.
 */
#include "Tovin/Renderer/Font.h"

#include <vector>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/FontAtlasGenerator.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Scene/Components/RenderComponents.h"

namespace Tovin {

namespace {
    Ref<Font> s_DefaultFont;
    Ref<Font> s_DefaultMonospaceFont;

    constexpr const char* kDefaultFontPath = "Resources/Fonts/opensans/OpenSans-Regular.ttf";
    // No Source Code Pro ships with the distribution; DejaVu Sans Mono stands in.
    constexpr const char* kDefaultMonospaceFontPath = "Resources/Fonts/DejaVu/DejaVuSansMono.ttf";

    Ref<Texture2D> CreateAtlasTexture(uint32_t width, uint32_t height, const float* texels)
    {
        // Without a device the font still gets its glyph geometry, so text can be measured; only
        // the texture is null.
        if (!Renderer::GetDevice() || width == 0 || height == 0)
            return nullptr;
        TextureSpecification specification;
        specification.Format = ImageFormat::RGBA32F;
        specification.Width = width;
        specification.Height = height;
        specification.SamplerWrap = SamplerWrapMode::Clamp;
        specification.SamplerFilter = SamplerFilterMode::Linear;
        specification.GenerateMips = false;
        specification.DebugName = "FontAtlas";
        // Sixteen bytes per texel, four floats. Widening width first keeps the product in 64 bits:
        // 512 x 512 gives 4,194,304 bytes.
        return Ref<Texture2D>::Create(specification, Buffer(texels, uint64_t(width) * height * 16));
    }

    // A default font has a handle of its own, so a text component can tell it from "no font".
    Ref<Font> LoadDefault(const char* path, bool deferred)
    {
        Ref<Font> font = Ref<Font>::Create(Renderer::ResolveResourcePath(path), deferred);
        font->Handle = AssetHandle();
        return font;
    }
}

Font::Font(const std::filesystem::path& path, bool deferred) : m_Name(path.stem().string())
{
    // A non-empty m_PendingPath is what marks a font as deferred. It is not cleared after the
    // load; the once flag keeps the file from being loaded again.
    if (deferred)
        m_PendingPath = path;
    else
        LoadFile(path);
}

// May run inside EnsureLoaded's call_once, so nothing from here down may call GetGlyphSet or
// GetAtlasTexture on this font: that would enter the same once flag again. A failed read does not
// return early; the empty buffer goes on to CreateAtlas.
void Font::LoadFile(const std::filesystem::path& path)
{
    Buffer data = FileSystem::ReadBytes(path);
    if (!data.Data)
        TV_CORE_ERROR_TAG("Renderer", "Font file {0} could not be read", path.string());
    CreateAtlas(data);
    data.Release();
}

Font::Font(const std::string& name, Buffer fontData) : m_Name(name)
{
    CreateAtlas(fontData);
    fontData.Release();
}

// m_PendingPath stays empty, so the getters return these glyphs and this atlas without trying to
// load anything.
Font::Font(const std::string& name, FontGlyphSet glyphs, const Ref<Texture2D>& atlas)
    : m_Name(name), m_AtlasTexture(atlas), m_GlyphSet(std::move(glyphs))
{
}

Font::~Font() = default;

Ref<Font> Font::FontFromMemory(const std::string& name, Buffer fontData) { return Ref<Font>::Create(name, fontData); }

void Font::CreateAtlas(const Buffer& fontData)
{
    // The geometry is laid out every time; only the distances come from the cache.
    FontAtlasLayout layout = FontAtlasGenerator::Generate(fontData, nullptr);
    // Returning here leaves the glyph set default-constructed and the atlas null. A deferred font
    // has used up its once flag by then and does not try again.
    if (!layout.Valid) {
        TV_CORE_ERROR_TAG("Renderer", "Font {0}: the bytes are not a font FreeType can read", m_Name);
        return;
    }
    TV_CORE_TRACE_TAG("Renderer", "Loaded geometry of {} out of {} glyphs", layout.Loaded, layout.Total);
    if (layout.Loaded < layout.Total)
        TV_CORE_WARN_TAG("Renderer", "Font {} is missing {} {}", m_Name, layout.Total - layout.Loaded, "codepoints");
    const uint32_t width = layout.Glyphs.AtlasWidth, height = layout.Glyphs.AtlasHeight;
    TV_CORE_TRACE_TAG("Renderer", "Atlas dimensions: {0} x {1}", width, height);

    AtlasHeader header;
    const float* cached = nullptr;
    Buffer storage;
    if (TryReadCachedAtlas(m_Name, AtlasGlyphSize, header, cached, storage)) {
        // The name and size pick the file, but the hash and both dimensions decide whether its
        // texels fit this layout. With an equal hash, a 512 x 256 header is still refused for a
        // 512 x 512 layout.
        if (header.Hash == layout.Hash && header.Width == width && header.Height == height) {
            m_GlyphSet = std::move(layout.Glyphs);
            m_AtlasTexture = CreateAtlasTexture(width, height, cached);
            // cached points into storage, so the release has to come after the texture is created.
            storage.Release();
            return;
        }
        TV_CORE_INFO_TAG("Renderer", "Font atlas cache of {0} is from other font data or settings; it is made again", m_Name);
        storage.Release();
    }

    std::vector<float> texels;
    layout = FontAtlasGenerator::Generate(fontData, &texels);
    // The result is ignored on purpose: when the cache cannot be written, the font still works
    // from the texels in memory and a later load renders them again.
    CacheAtlas(m_Name, AtlasGlyphSize, { layout.Hash, width, height }, texels.data());
    m_GlyphSet = std::move(layout.Glyphs);
    m_AtlasTexture = CreateAtlasTexture(width, height, texels.data());
}

void Font::Init()
{
    s_DefaultFont = LoadDefault(kDefaultFontPath, false);
    s_DefaultMonospaceFont = LoadDefault(kDefaultMonospaceFontPath, false);
}

void Font::Shutdown()
{
    // Drops only the references held here; a font still referenced elsewhere lives on. A getter
    // called after this makes a new deferred font.
    s_DefaultMonospaceFont = nullptr;
    s_DefaultFont = nullptr;
}

Ref<Font> Font::GetDefaultFont()
{
    if (!s_DefaultFont)
        s_DefaultFont = LoadDefault(kDefaultFontPath, true);
    return s_DefaultFont;
}

Ref<Font> Font::GetDefaultMonospaceFont()
{
    if (!s_DefaultMonospaceFont)
        s_DefaultMonospaceFont = LoadDefault(kDefaultMonospaceFontPath, true);
    return s_DefaultMonospaceFont;
}

Ref<Font> Font::ResolveTextComponentFont(const TextComponent& component)
{
    // Only the handle is needed for the comparison, so a deferred default font is not loaded by
    // this call.
    const Ref<Font> defaultFont = GetDefaultFont();
    // A valid handle can still yield no font from GetAsset, and that case falls through to the
    // default as well, so the caller gets a font either way.
    if (component.FontHandle != defaultFont->Handle && AssetManager::IsAssetHandleValid(component.FontHandle))
        if (Ref<Font> font = AssetManager::GetAsset<Font>(component.FontHandle))
            return font;
    return defaultFont;
}

} // namespace Tovin
