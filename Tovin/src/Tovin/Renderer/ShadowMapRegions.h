#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Tovin/Core/Ref.h"

namespace Tovin {

// Texels of a square depth map: columns [MinX, MaxX) and rows [MinY, MaxY), rows counted from the top.
struct TexelRect {
    uint32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

    static TexelRect Whole(uint32_t size) { return {0, 0, size, size}; }
    bool IsEmpty() const { return MinX >= MaxX || MinY >= MaxY; }
    bool Covers(uint32_t size) const { return MinX == 0 && MinY == 0 && MaxX >= size && MaxY >= size; }
    // The smallest rectangle holding both; an empty one adds nothing.
    TexelRect United(const TexelRect& other) const;
    bool operator==(const TexelRect&) const = default;
};

// Where the layers of a shared depth map may hold anything but the cleared depth, so that a frame clears the
// texels the last draws reached instead of the whole layer: per layer, the rectangle the last recorded draws
// were held to (their scissor) and the pass that recorded them. Frames run in the order they are recorded, so
// the last recorded draws are the ones whose texels the next clear finds.
class ShadowMapRegions : public RefCounted {
public:
    // Names a pass that draws into shared maps; never 0, never given twice.
    using Writer = uint64_t;
    static Writer NewWriter();

    ShadowMapRegions(uint32_t size, uint32_t layers);

    // The rectangle a writer clears in the layer before it draws inside `drawn` only: the rectangle the
    // layer's last draws were held to (outside it the layer holds the cleared depth), or the whole layer the
    // first time and when another writer drew it last. After the clear and the draws every texel outside
    // `drawn` holds the cleared depth, so `drawn` is noted for the next clear.
    TexelRect BeginDraw(uint32_t layer, Writer writer, const TexelRect& drawn);

    // Held by a renderer that runs its commands as it records them (an immediate one) for as long as it shares
    // the map: frames then no longer run in the order they are recorded, so while one is held every clear
    // covers the whole layer. When the last is let go the layers' contents count as not known.
    class WholeClears {
    public:
        explicit WholeClears(Ref<ShadowMapRegions> regions);
        ~WholeClears();
        WholeClears(const WholeClears&) = delete;
        WholeClears& operator=(const WholeClears&) = delete;

    private:
        Ref<ShadowMapRegions> m_Regions;
    };

private:
    struct Layer {
        Writer Drawer = 0; // 0: what the layer holds is not known
        TexelRect Written;
    };
    std::mutex m_Mutex;
    uint32_t m_Size;
    std::vector<Layer> m_Layers;
    uint32_t m_WholeClearHolders = 0;
};

} // namespace Tovin
