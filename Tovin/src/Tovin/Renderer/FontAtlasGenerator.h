#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Renderer/FontGlyphSet.h"

namespace Tovin {

// A font's glyphs rendered as signed distances by FreeType, laid out in a square atlas.
struct FontAtlasLayout {
    FontGlyphSet Glyphs;
    uint32_t Total = 0;  // code points asked for
    uint32_t Loaded = 0; // code points the font has
    uint32_t Hash = 0;   // of the font bytes and the atlas settings
    bool Valid = false;  // false: FreeType could not read the bytes as a font
};

namespace FontAtlasGenerator {
    // The character set, in load order: U+0020-00FF, U+0400-052F, U+2DE0-2DFF, U+A640-A69F.
    const std::vector<uint32_t>& CharacterSet();
    // Loads the glyph geometry and packs it; when `texels` is given, also renders the distances into it
    // (W x H x 4 floats, row 0 at the atlas's bottom, the 8-bit distance / 255 in all four channels).
    FontAtlasLayout Generate(const Buffer& fontData, std::vector<float>* texels);
    // Empty when FreeType opens the bytes as a font face, else its reason ("unknown file format", ...).
    std::string FaceError(const Buffer& fontData);
    // Square side (a multiple of 4) and placements for boxes of the sizes given; padding 0.
    uint32_t PackSquare(const std::vector<std::pair<uint32_t, uint32_t>>& sizes, std::vector<std::pair<uint32_t, uint32_t>>& placements);
}

} // namespace Tovin
