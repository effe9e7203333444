#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tovin {

class Layer;

// Normal layers come before the insert index, overlays after it. Holds the pointers only: the
// application attaches, detaches and deletes the layers.
class LayerStack {
public:
    void PushLayer(Layer* layer);
    void PushOverlay(Layer* overlay);
    // Takes a layer or overlay out of the stack; an absent one changes nothing.
    void Remove(Layer* layer);

    size_t Size() const { return m_Layers.size(); }
    Layer* operator[](size_t index) const { return m_Layers[index]; }

    std::vector<Layer*>::const_iterator begin() const { return m_Layers.begin(); }
    std::vector<Layer*>::const_iterator end() const { return m_Layers.end(); }

private:
    std::vector<Layer*> m_Layers;
    uint32_t m_LayerInsertIndex = 0;
};

} // namespace Tovin
