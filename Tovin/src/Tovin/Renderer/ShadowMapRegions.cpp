/*
 * Remembers, under one mutex, the rectangle each layer was last drawn in and swaps it for the new
 * one in BeginDraw. While a WholeClears object lives, BeginDraw answers with the whole map and
 * notes nothing; the last one to go resets the drawers.
 */
#include "Tovin/Renderer/ShadowMapRegions.h"

#include <algorithm>

namespace Tovin {

TexelRect TexelRect::United(const TexelRect& other) const
{
    if (other.IsEmpty())
        return *this;
    if (IsEmpty())
        return other;
    return {std::min(MinX, other.MinX), std::min(MinY, other.MinY), std::max(MaxX, other.MaxX), std::max(MaxY, other.MaxY)};
}

ShadowMapRegions::Writer ShadowMapRegions::NewWriter()
{
    // Counting starts above 0, which Layer::Drawer reserves for unknown contents.
    static std::atomic<Writer> s_Last{0};
    return ++s_Last;
}

ShadowMapRegions::ShadowMapRegions(uint32_t size, uint32_t layers) : m_Size(size), m_Layers(layers) {}

TexelRect ShadowMapRegions::BeginDraw(uint32_t layer, Writer writer, const TexelRect& drawn)
{
    std::lock_guard lock(m_Mutex);
    if (m_WholeClearHolders || layer >= m_Layers.size())
        return TexelRect::Whole(m_Size);
    Layer& state = m_Layers[layer];
    // Writer 0 would match that unknown state, so it gets the whole map too.
    const TexelRect clear = state.Drawer == writer && writer ? state.Written : TexelRect::Whole(m_Size);
    state.Drawer = writer;
    state.Written = drawn;
    return clear;
}

ShadowMapRegions::WholeClears::WholeClears(Ref<ShadowMapRegions> regions) : m_Regions(std::move(regions))
{
    std::lock_guard lock(m_Regions->m_Mutex);
    m_Regions->m_WholeClearHolders++;
}

ShadowMapRegions::WholeClears::~WholeClears()
{
    std::lock_guard lock(m_Regions->m_Mutex);
    if (--m_Regions->m_WholeClearHolders == 0)
        for (Layer& layer : m_Regions->m_Layers)
            layer.Drawer = 0;
}

} // namespace Tovin
