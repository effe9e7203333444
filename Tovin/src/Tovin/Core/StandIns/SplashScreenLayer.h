#pragma once

#include "Tovin/Core/Layer.h"

namespace Tovin {
class SplashScreen;
}

namespace Tovin::StandIns {

// The start-up window's layer: records each draw instead of drawing the splash screen's state.
class SplashScreenLayer : public Layer {
public:
    static SplashScreenLayer* Create(SplashScreen* splashScreen) { return new SplashScreenLayer(splashScreen); }

    void OnImGuiRender() override;

private:
    explicit SplashScreenLayer(SplashScreen* splashScreen) : Layer("SplashScreen"), m_SplashScreen(splashScreen) {}

    SplashScreen* m_SplashScreen; // not owned
};

} // namespace Tovin::StandIns
