#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Renderer/FontGlyphSet.h"

namespace Tovin {

class Texture2D;
struct TextComponent;

// A font asset: the glyph geometry of a fixed character set laid out in one atlas, and the atlas texture
// of signed distances (RGBA32F, the distance in every channel). The texels are cached on disk under the
// resource root and reused while the font bytes and the atlas settings stay the same.
class Font : public Asset {
public:
    static constexpr float AtlasGlyphSize = 40.0f; // pixels per em

    // The cache header: a hash of the font bytes and atlas settings, then the atlas size in texels.
    struct AtlasHeader {
        uint32_t Hash = 0;
        uint32_t Width = 0;
        uint32_t Height = 0;
    };

    // From a font file; its name is the file's stem. A deferred font reads the file and makes its atlas on
    // the first use of its glyphs or atlas (a tool that only needs the handle never reads it).
    explicit Font(const std::filesystem::path& path, bool deferred = false);
    // From bytes in memory; takes the buffer over and releases it once the atlas is made.
    Font(const std::string& name, Buffer fontData);
    // Already laid out glyphs over an atlas (text layout without a font file).
    Font(const std::string& name, FontGlyphSet glyphs, const Ref<Texture2D>& atlas);
    ~Font() override;

    static Ref<Font> FontFromMemory(const std::string& name, Buffer fontData);

    static AssetType GetStaticType() { return AssetType::Font; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    const std::string& GetName() const { return m_Name; }
    // Null when the font bytes could not be read as a font.
    const Ref<Texture2D>& GetAtlasTexture() const
    {
        EnsureLoaded();
        return m_AtlasTexture;
    }
    const FontGlyphSet& GetGlyphSet() const
    {
        EnsureLoaded();
        return m_GlyphSet;
    }

    // The cache file of a font name and glyph size, inside the cache directory: the name keeps letters,
    // digits, '.', '_' and '-' (others become '_'); empty when the result would leave the directory.
    static std::filesystem::path GetCachePath(const std::string& fontName, float fontSize);
    static std::filesystem::path GetCacheDirectory();
    // Writes header and Width x Height texels (four floats each); false with an error when it cannot.
    static bool CacheAtlas(const std::string& fontName, float fontSize, const AtlasHeader& header, const float* texels);
    // Reads a cache file into storage (the caller releases it); false when there is none or it is shorter
    // than its header says. texels points into storage.
    static bool TryReadCachedAtlas(const std::string& fontName, float fontSize, AtlasHeader& header, const float*& texels,
                                   Buffer& storage);
    // The same checks over cache file bytes already in memory.
    static bool ReadCachedAtlas(const Buffer& bytes, AtlasHeader& header, const float*& texels);

    // The default fonts, made by Init (main thread, after the renderer) and released by Shutdown. Before
    // Init the first call makes them, deferred.
    static void Init();
    static void Shutdown();
    static Ref<Font> GetDefaultFont();
    static Ref<Font> GetDefaultMonospaceFont();
    // The component's font asset, or the default font when its handle is the default font's, 0 or unknown.
    static Ref<Font> ResolveTextComponentFont(const TextComponent& component);

private:
    void CreateAtlas(const Buffer& fontData);
    void LoadFile(const std::filesystem::path& path);
    void EnsureLoaded() const
    {
        if (!m_PendingPath.empty())
            std::call_once(m_LoadOnce, [this] { const_cast<Font*>(this)->LoadFile(m_PendingPath); });
    }

    std::filesystem::path m_PendingPath;
    mutable std::once_flag m_LoadOnce;

    std::string m_Name;
    Ref<Texture2D> m_AtlasTexture;
    FontGlyphSet m_GlyphSet;
};

} // namespace Tovin
