/*
 * Records each UI draw call by name; the splash screen pointer stays unread here.
 */
#include "Tovin/Core/StandIns/SplashScreenLayer.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"

namespace Tovin::StandIns {

void SplashScreenLayer::OnImGuiRender() { StandInRecorder::Record("SplashScreenLayer::OnImGuiRender"); }

} // namespace Tovin::StandIns
