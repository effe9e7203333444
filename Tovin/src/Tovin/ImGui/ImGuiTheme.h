#pragma once

namespace Tovin::ImGuiTheme {

// The engine's dark theme over ImGui's dark style; slots this ImGui lacks are skipped.
void Apply();

} // namespace Tovin::ImGuiTheme
