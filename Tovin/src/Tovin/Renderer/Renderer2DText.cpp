#include <array>
#include <vector>

#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Renderer/Utf8.h"
#include "Tovin/Scene/Components/RenderComponents.h"

namespace Tovin {

void Renderer2D::DrawString(const std::string& text, const Ref<Font>& font, const glm::mat4& transform, float maxWidth,
                            const glm::vec4& color, float lineHeightOffset, float kerningOffset)
{
    if (text.empty() || !font)
        return;
    std::u32string& utf32 = m_TextCodePoints;
    DecodeUtf8(text, utf32);
    const FontGlyphSet& glyphs = font->GetGlyphSet();
    const FontMetrics& metrics = glyphs.Metrics;
    const Ref<Texture2D>& atlas = font->GetAtlasTexture();
    const double height = metrics.AscenderY - metrics.DescenderY;
    const double fsScale = height != 0.0 ? 1.0 / height : 1.0;

    // Each character's glyph (null for a line feed or a code point the font lacks) and its scaled advance,
    // looked up once for both passes. Text repeats its character pairs, so the two hash lookups of a pair
    // are remembered in a small direct-mapped table.
    struct PairEntry {
        uint64_t Key = ~uint64_t(0); // no pair of code points has it
        const FontGlyph* Glyph = nullptr;
        double Advance = 0.0;
    };
    constexpr size_t PairEntries = 512;
    std::array<PairEntry, PairEntries> pairs;
    std::vector<TextCharacter>& characters = m_TextCharacters;
    characters.resize(utf32.size());
    for (size_t j = 0; j < utf32.size(); j++) {
        const uint32_t c = utf32[j];
        if (c == '\n') {
            characters[j] = {};
            continue;
        }
        const uint32_t next = j + 1 < utf32.size() ? uint32_t(utf32[j + 1]) : 0u;
        const uint64_t key = uint64_t(c) << 32 | next;
        PairEntry& entry = pairs[(c * 0x9E3779B1u ^ next * 0x85EBCA77u) >> 23];
        if (entry.Key != key) {
            entry.Key = key;
            entry.Glyph = glyphs.Find(c);
            entry.Advance = entry.Glyph ? fsScale * glyphs.Advance(*entry.Glyph, c, next) : 0.0;
        }
        characters[j] = { entry.Glyph, entry.Advance };
    }

    // Break pass: where lines wrap at the last space before a glyph that overflows maxWidth (ascending).
    std::vector<size_t>& breaks = m_TextBreaks;
    breaks.clear();
    {
        double x = 0.0;
        ptrdiff_t lastSpace = -1;
        for (size_t j = 0; j < utf32.size(); j++) {
            uint32_t c = utf32[j];
            if (c == '\n') {
                x = 0.0;
                continue;
            }
            if (c == '\r')
                continue;
            const FontGlyph* glyph = characters[j].Glyph;
            if (!glyph)
                continue;
            if (c == ' ') {
                lastSpace = ptrdiff_t(j);
            } else if (float(glyph->PlaneRight) * float(fsScale) + float(x) > maxWidth && lastSpace != -1) {
                breaks.push_back(size_t(lastSpace));
                j = size_t(lastSpace);
                lastSpace = -1;
                x = 0.0;
            }
            x += characters[j].Advance + kerningOffset;
        }
    }

    // The font's atlas slot in the text batch the first glyph goes to; taken even when nothing is drawn.
    const auto sameAtlas = [](const Ref<Texture2D>& slot, const Ref<Texture2D>& candidate) { return slot == candidate; };
    Renderer2DBatchSet& set = Set(Renderer2DBatchKind::Text);
    Renderer2DBatch* batch = &WriteBatch(Renderer2DBatchKind::Text);
    int32_t slot = Renderer2DBatchSet::FindOrTakeSlot(*batch, atlas, 0, sameAtlas);
    if (slot < 0) {
        set.SkipToNextBatch();
        batch = &WriteBatch(Renderer2DBatchKind::Text);
        slot = Renderer2DBatchSet::FindOrTakeSlot(*batch, atlas, 0, sameAtlas);
    }

    const double texelWidth = glyphs.AtlasWidth ? 1.0 / glyphs.AtlasWidth : 0.0;
    const double texelHeight = glyphs.AtlasHeight ? 1.0 / glyphs.AtlasHeight : 0.0;
    // transform x (px, py, 0, 1) from the transform's axes: the z term adds 0, so the results are the product's.
    const glm::vec3 axisX = glm::vec3(transform[0]), axisY = glm::vec3(transform[1]);
    const glm::vec3 origin = glm::vec3(transform[3]);
    double x = 0.0, y = 0.0;
    size_t nextBreak = 0;
    for (size_t j = 0; j < utf32.size(); j++) {
        const uint32_t c = utf32[j];
        const bool wrapHere = nextBreak < breaks.size() && breaks[nextBreak] == j;
        if (wrapHere)
            nextBreak++;
        if (c == '\n' || wrapHere) {
            y -= fsScale * metrics.LineHeight + lineHeightOffset;
            x = 0.0;
            continue;
        }
        const FontGlyph* glyph = characters[j].Glyph;
        if (!glyph)
            continue;
        const double pl = fsScale * glyph->PlaneLeft + x, pr = fsScale * glyph->PlaneRight + x;
        const double pb = fsScale * glyph->PlaneBottom + y, pt = fsScale * glyph->PlaneTop + y;
        const double al = glyph->AtlasLeft * texelWidth, ar = glyph->AtlasRight * texelWidth;
        const double ab = glyph->AtlasBottom * texelHeight, at = glyph->AtlasTop * texelHeight;

        // A batch whose glyph quads are full continues in the next one, which needs the atlas in its table.
        Renderer2DBatch* current = set.CurrentWriteBatch();
        Renderer2DBatch& target = current ? *current : WriteBatch(Renderer2DBatchKind::Text);
        if (&target != batch) {
            batch = &target;
            slot = Renderer2DBatchSet::FindOrTakeSlot(*batch, atlas, 0, sameAtlas);
        }
        TextVertex* vertices = WriteVertices<TextVertex>(*batch, 4);
        const float slotIndex = float(slot);
        const glm::vec3 left = axisX * float(pl), right = axisX * float(pr);
        const glm::vec3 bottom = axisY * float(pb), top = axisY * float(pt);
        vertices[0] = { (left + bottom) + origin, color, { float(al), float(ab) }, slotIndex };
        vertices[1] = { (left + top) + origin, color, { float(al), float(at) }, slotIndex };
        vertices[2] = { (right + top) + origin, color, { float(ar), float(at) }, slotIndex };
        vertices[3] = { (right + bottom) + origin, color, { float(ar), float(ab) }, slotIndex };
        set.CountPrimitive();
        m_Statistics.QuadCount++;

        x += characters[j].Advance + kerningOffset;
    }
}

void Renderer2D::DrawString(const TextComponent& component, const Ref<Font>& font, const glm::mat4& transform, float maxWidth,
                            const glm::vec4& color, float lineHeightOffset, float kerningOffset)
{
    DrawString(component.TextString, font, transform, maxWidth, color, lineHeightOffset, kerningOffset);
}

} // namespace Tovin
