#pragma once

#include "Tovin/Core/Layer.h"

namespace Tovin {

class SplashScreen;

// The start-up window's layer. Until the overlay exists it records each draw instead of drawing the splash
// screen's state.
class SplashScreenLayer : public Layer {
public:
    static SplashScreenLayer* Create(SplashScreen* splashScreen) { return new SplashScreenLayer(splashScreen); }

    void OnImGuiRender() override;

private:
    explicit SplashScreenLayer(SplashScreen* splashScreen) : Layer("SplashScreen"), m_SplashScreen(splashScreen) {}

    SplashScreen* m_SplashScreen; // not owned
};

} // namespace Tovin
