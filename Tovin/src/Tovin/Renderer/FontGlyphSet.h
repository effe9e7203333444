#pragma once

#include <cstdint>
#include <unordered_map>

namespace Tovin {

// A glyph's boxes: plane bounds in em units relative to the pen on the baseline, atlas bounds in texels
// (y up from the atlas's bottom row).
struct FontGlyph {
    double PlaneLeft = 0.0, PlaneBottom = 0.0, PlaneRight = 0.0, PlaneTop = 0.0;
    double AtlasLeft = 0.0, AtlasBottom = 0.0, AtlasRight = 0.0, AtlasTop = 0.0;
    double Advance = 0.0; // em units
};

struct FontMetrics {
    double AscenderY = 0.0;  // em units, above the baseline
    double DescenderY = 0.0; // em units, negative below the baseline
    double LineHeight = 0.0; // em units, baseline to baseline
};

// The glyph geometry of a font's atlas: metrics, one glyph per loaded code point, and kerning.
struct FontGlyphSet {
    FontMetrics Metrics;
    std::unordered_map<uint32_t, FontGlyph> Glyphs;  // by code point
    std::unordered_map<uint64_t, double> Kerning;   // (first << 32 | second) -> em units added to the advance
    uint32_t AtlasWidth = 0;
    uint32_t AtlasHeight = 0;

    const FontGlyph* Find(uint32_t codePoint) const
    {
        auto it = Glyphs.find(codePoint);
        return it == Glyphs.end() ? nullptr : &it->second;
    }
    // The glyph's advance adjusted for the pair (codePoint, next); next 0 is the end of the text.
    double Advance(const FontGlyph& glyph, uint32_t codePoint, uint32_t next) const
    {
        if (Kerning.empty() || next == 0)
            return glyph.Advance;
        auto it = Kerning.find(uint64_t(codePoint) << 32 | next);
        return it == Kerning.end() ? glyph.Advance : glyph.Advance + it->second;
    }
};

} // namespace Tovin
