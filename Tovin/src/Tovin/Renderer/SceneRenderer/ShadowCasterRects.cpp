/*
 * Projects the bounding boxes of a frame's shadow casters into each cascade's map and unites them
 * into one texel rectangle per cascade. For each shadow entry, CascadeCasterRects looks up the
 * instances each cascade kept under the entry's key and grows that cascade's rectangle by their
 * CasterTexels. Where a landing place cannot be bounded, the answer widens to the whole map, so
 * doubt costs texels and not a missing shadow.
 */
#include "Tovin/Renderer/SceneRenderer/ShadowCasterRects.h"

#include <algorithm>
#include <cmath>

#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/SceneRenderer/DrawLists.h"

namespace Tovin {

TexelRect CasterTexels(const glm::mat4& viewProjection, const InstanceTransform& world, const AABB& box, uint32_t size)
{
    // The instance stores rows while glm builds a matrix from columns, hence the transpose; the
    // fourth row makes it affine.
    const glm::mat4 model = glm::transpose(glm::mat4(world.Rows[0], world.Rows[1], world.Rows[2], glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)));
    const glm::mat4 matrix = viewProjection * model;
    glm::vec2 low(INFINITY), high(-INFINITY);
    for (int corner = 0; corner < 8; corner++) {
        // The three bits of the number pick Max or Min per axis: corner 5 (binary 101) is Max.x,
        // Min.y, Max.z.
        const glm::vec3 local = {corner & 1 ? box.Max.x : box.Min.x, corner & 2 ? box.Max.y : box.Min.y,
                                 corner & 4 ? box.Max.z : box.Min.z};
        const glm::vec4 clip = matrix * glm::vec4(local, 1.0f);
        // Also a NaN: nothing is known of where the caster lands.
        if (!(clip.w > 0.0f))
            return TexelRect::Whole(size);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        low = glm::min(low, ndc);
        high = glm::max(high, ndc);
    }
    // Clamping would let a NaN through, and converting that to an unsigned integer is undefined.
    if (!std::isfinite(low.x) || !std::isfinite(low.y) || !std::isfinite(high.x) || !std::isfinite(high.y))
        return TexelRect::Whole(size);
    // Columns from x = -1 at the left; rows from y = +1 at the top.
    const float texels = float(size);
    auto column = [&](float x) { return (x * 0.5f + 0.5f) * texels; };
    auto row = [&](float y) { return (0.5f - y * 0.5f) * texels; };
    auto clamp = [&](float value) { return uint32_t(std::clamp(value, 0.0f, texels)); };
    // With size 4096, x from 0 to 0.5 gives columns 2048 to 3072, widened to 2047 and 3073. The
    // top row comes from high.y because rows grow downwards.
    const TexelRect rect = {clamp(std::floor(column(low.x)) - 1.0f), clamp(std::floor(row(high.y)) - 1.0f),
                            clamp(std::ceil(column(high.x)) + 1.0f), clamp(std::ceil(row(low.y)) + 1.0f)};
    // A box beside the map has both edges clamped to the same border: x from 1.5 to 2 gives 4096
    // and 4096.
    return rect.IsEmpty() ? TexelRect{} : rect;
}

std::array<TexelRect, ShadowCascadeCount> CascadeCasterRects(const SceneDrawLists& lists, const CascadeRecords& cascades,
                                                             uint32_t size)
{
    std::array<TexelRect, ShadowCascadeCount> rects{};
    for (const auto& [key, entry] : lists.Shadow)
        if (entry.IsRigged) {
            rects.fill(TexelRect::Whole(size));
            return rects;
        }
    auto add = [&](const DrawKey& key, const MeshSource* source, uint32_t submesh) {
        const auto found = lists.ShadowLists.find(key);
        if (found == lists.ShadowLists.end())
            return;
        for (uint32_t c = 0; c < ShadowCascadeCount; c++) {
            const std::vector<uint32_t>& indices = found->second.Cascades[c].Indices;
            // A rectangle that already covers the map cannot grow, so the remaining projections
            // are skipped.
            if (indices.empty() || rects[c].Covers(size))
                continue;
            // A caster whose box is not known may land anywhere.
            if (!source || submesh >= source->GetSubmeshes().size()) {
                rects[c] = TexelRect::Whole(size);
                continue;
            }
            for (uint32_t index : indices)
                rects[c] = index < lists.Transforms.size()
                               ? rects[c].United(CasterTexels(cascades[c].ViewProjection, lists.Transforms[index],
                                                              source->GetSubmeshes()[submesh].BoundingBox, size))
                               : TexelRect::Whole(size);
        }
    };
    for (const auto& [key, entry] : lists.StaticShadow)
        add(key, entry.MeshSource.Raw(), entry.SubmeshIndex);
    for (const auto& [key, entry] : lists.Shadow)
        add(key, entry.MeshSource.Raw(), entry.SubmeshIndex);
    return rects;
}

} // namespace Tovin
