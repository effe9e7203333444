#pragma once

#include <functional>
#include <string>

#include "Tovin/Core/Layer.h"

namespace Tovin {

// The start-up window's layer: a 960 x 480 borderless window (times the DPI scale) with the product name,
// the version, the start-up status and a progress bar. It reads the state through the two functions (the
// application's splash screen, copied under its lock); a negative progress hides the bar. Main thread,
// between the ImGui layer's Begin and End.
class SplashScreenLayer : public Layer {
public:
    using StatusFn = std::function<std::string()>;
    using ProgressFn = std::function<float()>;

    static SplashScreenLayer* Create(StatusFn status, ProgressFn progress)
    {
        return new SplashScreenLayer(std::move(status), std::move(progress));
    }

    void OnImGuiRender() override;

private:
    SplashScreenLayer(StatusFn status, ProgressFn progress)
        : Layer("SplashScreen"), m_Status(std::move(status)), m_Progress(std::move(progress))
    {
    }

    StatusFn m_Status;
    ProgressFn m_Progress;
};

} // namespace Tovin
