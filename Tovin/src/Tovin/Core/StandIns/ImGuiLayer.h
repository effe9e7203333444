#pragma once

#include "Tovin/Core/Layer.h"

namespace Tovin::StandIns {

// The overlay UI layer: frame begin and end are recorded, nothing is drawn.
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

} // namespace Tovin::StandIns
