#include <algorithm>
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
    std::u32string utf32;
    DecodeUtf8(text, utf32);
    const FontGlyphSet& glyphs = font->GetGlyphSet();
    const FontMetrics& metrics = glyphs.Metrics;
    const Ref<Texture2D>& atlas = font->GetAtlasTexture();
    const double height = metrics.AscenderY - metrics.DescenderY;
    const double fsScale = height != 0.0 ? 1.0 / height : 1.0;
    const auto next = [&](size_t j) { return j + 1 < utf32.size() ? uint32_t(utf32[j + 1]) : 0u; };

    // Break pass: where lines wrap at the last space before a glyph that overflows maxWidth.
    std::vector<size_t> breaks;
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
            const FontGlyph* glyph = glyphs.Find(c);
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
            x += fsScale * glyphs.Advance(*glyph, c, next(j)) + kerningOffset;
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
    double x = 0.0, y = 0.0;
    for (size_t j = 0; j < utf32.size(); j++) {
        const uint32_t c = utf32[j];
        if (c == '\n' || std::find(breaks.begin(), breaks.end(), j) != breaks.end()) {
            y -= fsScale * metrics.LineHeight + lineHeightOffset;
            x = 0.0;
            continue;
        }
        const FontGlyph* glyph = glyphs.Find(c);
        if (!glyph)
            continue;
        const double pl = fsScale * glyph->PlaneLeft + x, pr = fsScale * glyph->PlaneRight + x;
        const double pb = fsScale * glyph->PlaneBottom + y, pt = fsScale * glyph->PlaneTop + y;
        const double al = glyph->AtlasLeft * texelWidth, ar = glyph->AtlasRight * texelWidth;
        const double ab = glyph->AtlasBottom * texelHeight, at = glyph->AtlasTop * texelHeight;

        // A batch whose glyph quads are full continues in the next one, which needs the atlas in its table.
        Renderer2DBatch& target = WriteBatch(Renderer2DBatchKind::Text);
        if (&target != batch) {
            batch = &target;
            slot = Renderer2DBatchSet::FindOrTakeSlot(*batch, atlas, 0, sameAtlas);
        }
        TextVertex* vertices = WriteVertices<TextVertex>(*batch, 4);
        const float slotIndex = float(slot);
        vertices[0] = { glm::vec3(transform * glm::vec4(float(pl), float(pb), 0.0f, 1.0f)), color, { float(al), float(ab) }, slotIndex };
        vertices[1] = { glm::vec3(transform * glm::vec4(float(pl), float(pt), 0.0f, 1.0f)), color, { float(al), float(at) }, slotIndex };
        vertices[2] = { glm::vec3(transform * glm::vec4(float(pr), float(pt), 0.0f, 1.0f)), color, { float(ar), float(at) }, slotIndex };
        vertices[3] = { glm::vec3(transform * glm::vec4(float(pr), float(pb), 0.0f, 1.0f)), color, { float(ar), float(ab) }, slotIndex };
        set.CountPrimitive();
        m_Statistics.QuadCount++;

        x += fsScale * glyphs.Advance(*glyph, c, next(j)) + kerningOffset;
    }
}

void Renderer2D::DrawString(const TextComponent& component, const Ref<Font>& font, const glm::mat4& transform, float maxWidth,
                            const glm::vec4& color, float lineHeightOffset, float kerningOffset)
{
    DrawString(component.TextString, font, transform, maxWidth, color, lineHeightOffset, kerningOffset);
}

} // namespace Tovin
