/*
 * Keeps layers and overlays in one vector, with an index marking where the next layer goes.
 */
#include "Tovin/Application/LayerStack.h"

#include <algorithm>

namespace Tovin {

void LayerStack::PushLayer(Layer* layer)
{
    m_Layers.insert(m_Layers.begin() + m_LayerInsertIndex, layer);
    m_LayerInsertIndex++;
}

void LayerStack::PushOverlay(Layer* overlay) { m_Layers.push_back(overlay); }

void LayerStack::Remove(Layer* layer)
{
    auto it = std::find(m_Layers.begin(), m_Layers.end(), layer);
    if (it == m_Layers.end())
        return;
    // The boundary moves only for a layer: with two layers and one overlay, removing index 0 takes
    // it from 2 to 1.
    if (size_t(it - m_Layers.begin()) < m_LayerInsertIndex)
        m_LayerInsertIndex--;
    m_Layers.erase(it);
}

} // namespace Tovin
