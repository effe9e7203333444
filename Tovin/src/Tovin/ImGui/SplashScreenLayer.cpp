/*
 * Draws one centred, borderless window per frame: a filled backdrop, three text lines, then a
 * progress bar. Positions are fractions of the window size, so the layout follows the DPI scale.
 * The status and progress functions are each called once a frame if set.
 */
#include "Tovin/ImGui/SplashScreenLayer.h"

#include <algorithm>

#include <imgui.h>

#include "Tovin/ImGui/ImGuiFonts.h"
#include "Tovin/ImGui/ImGuiLayer.h"

namespace Tovin {

void SplashScreenLayer::OnImGuiRender()
{
    const float scale = ImGuiLayer::GetCurrentDpiScale();
    const ImVec2 size(960.0f * scale, 480.0f * scale);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    // The pivot (0.5, 0.5) puts the window's middle on the point: at scale 1 a centre of (960,
    // 540) gives a top-left corner of (480, 300).
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // Begin reads these three, so they are pushed before it; the pop at the end must match their
    // number.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowFocus();
    ImGui::Begin("Mirel Engine 2026.1##TovinStartupSplash", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus);
    // No picture ships: a light backdrop takes its place under the dark text.
    const ImVec2 origin = ImGui::GetWindowPos();
    ImGui::GetWindowDrawList()->AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y), IM_COL32(214, 220, 228, 255));

    // A named copy keeps the text alive while the line table points into it.
    const std::string status = m_Status ? m_Status() : std::string();
    const struct {
        float Y;
        const char* Font;
        const char* Text;
    } lines[] = { { 0.60f, "SplashTitle", "Mirel Engine" }, { 0.72f, "SplashSubtitle", "2026.1" },
                  { 0.82f, "SplashStatus", status.c_str() } };
    for (const auto& line : lines) {
        ImGui::SetCursorPos(ImVec2(0.04f * size.x, line.Y * size.y));
        ImGui::PushFont(ImGuiFonts::Get(line.Font));
        // Going through "%s" prints a percent sign in the status as it is.
        ImGui::TextColored(ImVec4(0.1f, 0.1f, 0.1f, 1.0f), "%s", line.Text);
        ImGui::PopFont();
    }
    ImGui::SetCursorPos(ImVec2(0.04f * size.x, 0.90f * size.y));
    const float progress = m_Progress ? m_Progress() : -1.0f;
    // Values above 1 give a full bar; a NaN fails the test and hides it, as does the -1 of an
    // unset function.
    if (progress >= 0.0f)
        ImGui::ProgressBar(std::clamp(progress, 0.0f, 1.0f), ImVec2(0.96f * ImGui::GetContentRegionAvail().x, 0.0f), "");
    ImGui::End();
    ImGui::PopStyleVar(3);
}

} // namespace Tovin
