#pragma once

#include "Tovin/Core/Layer.h"

namespace Tovin {

// The overlay UI layer. Until the overlay exists, frame begin and end are recorded and nothing is drawn.
class ImGuiLayer : public Layer {
public:
    ImGuiLayer() : Layer("Layer") {}

    void OnAttach() override;
    void OnDetach() override;

    void Begin();
    // skipRendering: the window is minimised; the frame ends without drawing.
    void End(bool skipRendering);
    void UpdatePlatformWindows();
};

} // namespace Tovin
