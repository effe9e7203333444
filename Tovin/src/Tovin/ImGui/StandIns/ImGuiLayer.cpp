/*
 * Records each call to the layer by name and does nothing else, so no ImGui frame is begun or
 * ended here.
 */
#include "Tovin/ImGui/ImGuiLayer.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"

namespace Tovin {

using StandIns::StandInRecorder;

void ImGuiLayer::OnAttach() { StandInRecorder::Record("ImGuiLayer::OnAttach"); }
void ImGuiLayer::OnDetach() { StandInRecorder::Record("ImGuiLayer::OnDetach"); }
void ImGuiLayer::Begin() { StandInRecorder::Record("ImGuiLayer::Begin"); }
// The flag goes into the recorded name, which tells the two kinds of End apart.
void ImGuiLayer::End(bool skipRendering) { StandInRecorder::Record(skipRendering ? "ImGuiLayer::End(skip)" : "ImGuiLayer::End"); }
void ImGuiLayer::UpdatePlatformWindows() { StandInRecorder::Record("ImGuiLayer::UpdatePlatformWindows"); }

} // namespace Tovin
