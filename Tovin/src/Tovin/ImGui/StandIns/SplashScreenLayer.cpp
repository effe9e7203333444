/*
 * Records the render call by name; the status and progress functions are not called.
 */
#include "Tovin/ImGui/SplashScreenLayer.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"

namespace Tovin {

using StandIns::StandInRecorder;

void SplashScreenLayer::OnImGuiRender() { StandInRecorder::Record("SplashScreenLayer::OnImGuiRender"); }

} // namespace Tovin
