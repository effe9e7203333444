/*
 * Turns the bytes of a font into one square atlas of signed distances, with plane and atlas bounds
 * for each glyph. Generate opens the face, measures a box for each code point, packs the boxes
 * with PackSquare, then records the geometry and, when texels are asked for, renders each glyph
 * into its place. Measuring and rendering load a glyph with the same flags and rely on the same
 * spread, which is what makes the rendered bitmap land in the box that was packed for it. Arrays
 * that run in parallel (boxes, sizes, placements) are matched by index throughout.
 */
#include "Tovin/Renderer/FontAtlasGenerator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include "Tovin/Core/Hash.h"
#include "Tovin/Renderer/Font.h"

namespace Tovin {

namespace {
    // kSettings repeats this number as text, so a change here needs the same change there for the
    // hash to move.
    constexpr int kSpread = 2; // pixels of distance on each side of an edge
    constexpr uint32_t kPixelsPerEm = uint32_t(Font::AtlasGlyphSize);
    constexpr uint32_t kMaxGlyphEms = 4;
    constexpr uint32_t kMaxAtlasSide = 4096;
    // Part of the cache hash: a change to any of these makes every cached atlas stale.
    constexpr const char* kSettings = "freetype-sdf spread=2 size=40 padding=0 square4 v1";

    // A Width of 0 marks a glyph with no outline: it keeps its advance but gets no place in the
    // atlas.
    struct GlyphBox {
        uint32_t CodePoint = 0;
        uint32_t GlyphIndex = 0;
        int Left = 0, Top = 0;           // pixels from the pen: the box's left column and top row
        uint32_t Width = 0, Height = 0;  // pixels, the spread included
        double Advance = 0.0;            // em units
    };

    // The library and face, released together.
    struct FaceScope {
        FT_Library Library = nullptr;
        FT_Face Face = nullptr;
        ~FaceScope()
        {
            // The face goes first: FT_Done_FreeType destroys the faces still open in its library,
            // and a later FT_Done_Face would work on freed memory.
            if (Face)
                FT_Done_Face(Face);
            if (Library)
                FT_Done_FreeType(Library);
        }
    };

    // The box FreeType's distance renderer gives the glyph: its outline's pixel-aligned box, grown by the spread.
    bool MeasureGlyph(FT_Face face, GlyphBox& box)
    {
        if (FT_Load_Glyph(face, box.GlyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return false;
        // linearHoriAdvance is the unhinted advance in 16.16 fixed-point pixels: at 40 pixels per
        // em, 1310720 is 20 pixels, or 0.5 em.
        box.Advance = double(face->glyph->linearHoriAdvance) / 65536.0 / kPixelsPerEm;
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
            return true; // an empty glyph (a space): no box
        FT_BBox cbox;
        FT_Outline_Get_CBox(&face->glyph->outline, &cbox);
        // The control box is in 1/64 pixel. The minimum rounds down and the maximum up, so partly
        // covered pixels stay inside: xMin -10 gives -1 and xMax 650 gives 11, a width of 12, or
        // 16 with the spread on both sides.
        const long xMin = cbox.xMin >> 6, yMin = cbox.yMin >> 6;
        const long xMax = (cbox.xMax + 63) >> 6, yMax = (cbox.yMax + 63) >> 6;
        // A glyph is a few em across at most; a damaged font's outline can claim any size.
        if (xMax - xMin > long(kMaxGlyphEms * kPixelsPerEm) || yMax - yMin > long(kMaxGlyphEms * kPixelsPerEm))
            return false;
        box.Left = int(xMin) - kSpread;
        box.Top = int(yMax) + kSpread;
        box.Width = uint32_t(xMax - xMin) + 2 * kSpread;
        box.Height = uint32_t(yMax - yMin) + 2 * kSpread;
        return true;
    }

    // Renders the glyph's distances into its atlas box (bottom row first).
    void RenderGlyph(FT_Face face, const GlyphBox& box, uint32_t x, uint32_t y, uint32_t atlasWidth, std::vector<float>& texels)
    {
        // A face has a single glyph slot, overwritten by each load, so the outline seen while
        // measuring is gone and has to be loaded again. On a failure here or below the box keeps
        // the zeros Generate filled it with.
        if (box.Width == 0 || FT_Load_Glyph(face, box.GlyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) != 0)
            return;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer)
            return;
        // Where the rendered bitmap's rows and columns fall in the measured box.
        const int dx = face->glyph->bitmap_left - box.Left;
        // Both tops count upwards, so the subtraction is the reverse of the one for columns: a box
        // top of 30 and a bitmap top of 29 put the bitmap's first row on the box's second.
        const int dy = box.Top - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; row++) {
            const int boxRow = int(row) + dy; // from the box's top
            // Boxes touch, with no padding between them, so a row or column outside this box would
            // overwrite a neighbour's texels.
            if (boxRow < 0 || boxRow >= int(box.Height))
                continue;
            // FreeType's rows run downwards and the atlas's upwards. For a box 10 high at y = 20,
            // box row 0 goes to atlas row 29 and box row 9 to atlas row 20.
            const uint32_t atlasRow = y + (box.Height - 1 - uint32_t(boxRow));
            const unsigned char* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; column++) {
                const int boxColumn = int(column) + dx;
                if (boxColumn < 0 || boxColumn >= int(box.Width))
                    continue;
                const float value = float(source[column]) / 255.0f;
                float* texel = &texels[(size_t(atlasRow) * atlasWidth + x + uint32_t(boxColumn)) * 4];
                texel[0] = texel[1] = texel[2] = texel[3] = value;
            }
        }
    }
}

const std::vector<uint32_t>& FontAtlasGenerator::CharacterSet()
{
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid. The four inclusive ranges give 224 + 304 + 32 + 96 = 656 code points.
    static const std::vector<uint32_t> s_Set = [] {
        std::vector<uint32_t> set;
        for (auto [first, last] : { std::pair<uint32_t, uint32_t>(0x20, 0xFF), { 0x400, 0x52F }, { 0x2DE0, 0x2DFF }, { 0xA640, 0xA69F } })
            for (uint32_t c = first; c <= last; c++)
                set.push_back(c);
        return set;
    }();
    return s_Set;
}

uint32_t FontAtlasGenerator::PackSquare(const std::vector<std::pair<uint32_t, uint32_t>>& sizes,
                                        std::vector<std::pair<uint32_t, uint32_t>>& placements)
{
    // Placements keep the order of `sizes`, not the packing order, and a box with no area stays at
    // (0, 0).
    placements.assign(sizes.size(), { 0, 0 });
    uint64_t area = 0;
    uint32_t widest = 0, tallest = 0;
    for (auto [w, h] : sizes) {
        area += uint64_t(w) * h;
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
    }
    // Shelves of boxes taken tallest first, left to right, bottom to top.
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Equal heights keep their input order, so the same sizes give the same placements whether or
    // not texels are rendered.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a].second > sizes[b].second; });
    // No smaller square could hold the boxes. Starting at the widest box also matters below: after
    // moving to a new shelf, the width is not checked again.
    uint32_t side = std::max({ uint32_t(std::ceil(std::sqrt(double(area)))), widest, tallest, 4u });
    side = (side + 3) / 4 * 4;
    // Each attempt packs from the start and overwrites earlier placements. Boxes of 6x5, 5x4 and
    // 4x4 have area 66, so the side starts at 9, rounded up to 12: the first two share a shelf,
    // the third passes the edge at 15 and starts a shelf at y = 5, and all fit.
    for (;; side += 4) {
        uint32_t x = 0, y = 0, shelf = 0;
        bool fits = true;
        for (size_t i : order) {
            const auto [w, h] = sizes[i];
            if (w == 0 || h == 0)
                continue;
            if (x + w > side) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            if (y + h > side) {
                fits = false;
                break;
            }
            placements[i] = { x, y };
            x += w;
            shelf = std::max(shelf, h);
        }
        if (fits)
            return side;
    }
}

std::string FontAtlasGenerator::FaceError(const Buffer& fontData)
{
    if (!fontData.Data || fontData.Size == 0)
        return "the file is empty";
    FaceScope scope;
    if (FT_Error error = FT_Init_FreeType(&scope.Library); error != 0)
        return fmt::format("FreeType could not start (error {})", error);
    const FT_Error error = FT_New_Memory_Face(scope.Library, fontData.Data, FT_Long(fontData.Size), 0, &scope.Face);
    if (error == 0 && scope.Face)
        return {};
    // Leaves the scope's destructor only the library to release.
    scope.Face = nullptr;
    // FreeType returns null here when it is built without its error texts; the number then stands
    // alone.
    const char* text = FT_Error_String(error);
    return text ? fmt::format("{} (error {})", text, error) : fmt::format("error {}", error);
}

FontAtlasLayout FontAtlasGenerator::Generate(const Buffer& fontData, std::vector<float>* texels)
{
    FontAtlasLayout layout;
    const std::vector<uint32_t>& characters = CharacterSet();
    layout.Total = uint32_t(characters.size());
    // The hash and the total are set before anything can fail, so an invalid layout carries them
    // too.
    uint64_t hash = Hash::FNV1a64(kSettings, std::char_traits<char>::length(kSettings));
    if (fontData.Data && fontData.Size)
        hash ^= Hash::FNV1a64(fontData.Data, size_t(fontData.Size)) * 0x100000001B3ull;
    // Folds the upper half into the lower, so all 64 bits count: 0x1111111122222222 becomes
    // 0x33333333.
    layout.Hash = uint32_t(hash ^ (hash >> 32));

    FaceScope scope;
    if (!fontData.Data || fontData.Size == 0 || FT_Init_FreeType(&scope.Library) != 0)
        return layout;
    // FreeType reads from the caller's bytes without copying them, so they must stay in place
    // until the scope closes the face.
    if (FT_New_Memory_Face(scope.Library, fontData.Data, FT_Long(fontData.Size), 0, &scope.Face) != 0 || !scope.Face) {
        scope.Face = nullptr;
        return layout;
    }
    FT_Face face = scope.Face;
    FT_Int spread = kSpread;
    // The spread belongs to this library instance and must be set before the first render, or the
    // bitmaps would not match the boxes measured with kSpread.
    FT_Property_Set(scope.Library, "sdf", "spread", &spread);
    if (FT_Set_Pixel_Sizes(face, 0, kPixelsPerEm) != 0)
        return layout;
    layout.Valid = true;

    // A face without scalable outlines may report 0 units, which would divide by zero.
    const double unitsPerEm = face->units_per_EM ? double(face->units_per_EM) : 1.0;
    layout.Glyphs.Metrics.AscenderY = double(face->ascender) / unitsPerEm;
    layout.Glyphs.Metrics.DescenderY = double(face->descender) / unitsPerEm;
    layout.Glyphs.Metrics.LineHeight = double(face->height) / unitsPerEm;

    std::vector<GlyphBox> boxes;
    for (uint32_t c : characters) {
        GlyphBox box;
        box.CodePoint = c;
        box.GlyphIndex = FT_Get_Char_Index(face, c);
        // Index 0 is the font's missing-glyph shape. Such code points are left out, so looking
        // them up finds nothing.
        if (box.GlyphIndex == 0 || !MeasureGlyph(face, box))
            continue;
        boxes.push_back(box);
    }
    layout.Loaded = uint32_t(boxes.size());

    if (FT_HAS_KERNING(face))
        for (const GlyphBox& first : boxes)
            for (const GlyphBox& second : boxes) {
                // Unscaled kerning is in font units: -80 in a font of 1000 units per em is stored
                // as -0.08. Zero pairs are not stored, since an absent pair already means no
                // adjustment.
                FT_Vector kerning {};
                if (FT_Get_Kerning(face, first.GlyphIndex, second.GlyphIndex, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
                    layout.Glyphs.Kerning[uint64_t(first.CodePoint) << 32 | second.CodePoint] = double(kerning.x) / unitsPerEm;
            }

    std::vector<std::pair<uint32_t, uint32_t>> sizes, placements;
    for (const GlyphBox& box : boxes)
        sizes.emplace_back(box.Width, box.Height);
    const uint32_t side = PackSquare(sizes, placements);
    // The caller's texels are still untouched at this point, and the layout returned has metrics
    // and kerning but no glyphs.
    if (side > kMaxAtlasSide) {
        layout.Valid = false;
        return layout;
    }
    layout.Glyphs.AtlasWidth = layout.Glyphs.AtlasHeight = side;
    if (texels)
        texels->assign(size_t(side) * side * 4, 0.0f);

    for (size_t i = 0; i < boxes.size(); i++) {
        const GlyphBox& box = boxes[i];
        FontGlyph glyph;
        glyph.Advance = box.Advance;
        if (box.Width > 0) {
            const auto [x, y] = placements[i];
            // Plane and atlas bounds both include the spread, so they cover the same area: at 40
            // pixels per em, a left of -3 and a width of 16 run from -0.075 to 0.325 em.
            glyph.PlaneLeft = double(box.Left) / kPixelsPerEm;
            glyph.PlaneRight = double(box.Left + int(box.Width)) / kPixelsPerEm;
            glyph.PlaneTop = double(box.Top) / kPixelsPerEm;
            glyph.PlaneBottom = double(box.Top - int(box.Height)) / kPixelsPerEm;
            glyph.AtlasLeft = x;
            glyph.AtlasRight = x + box.Width;
            glyph.AtlasBottom = y;
            glyph.AtlasTop = y + box.Height;
            if (texels)
                RenderGlyph(face, box, x, y, side, *texels);
        }
        layout.Glyphs.Glyphs[box.CodePoint] = glyph;
    }
    return layout;
}

} // namespace Tovin
