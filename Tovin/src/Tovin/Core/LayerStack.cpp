/*
 * Keeps layers ahead of overlays: layers go in at m_LayerInsertIndex, overlays at the end.
 */
#include "Tovin/Core/LayerStack.h"

namespace Tovin {

void LayerStack::PushLayer(Layer* layer)
{
    m_Layers.insert(m_Layers.begin() + m_LayerInsertIndex, layer);
    m_LayerInsertIndex++;
}

void LayerStack::PushOverlay(Layer* overlay) { m_Layers.push_back(overlay); }

} // namespace Tovin
