/*
 * Sets the colours and a few sizes of the current ImGui context's style. Apply first loads ImGui's
 * dark colours, then overwrites chosen slots in place, so a slot not assigned here keeps its dark
 * value. The context must exist before the call; a second call writes the same values again.
 */
#include "Tovin/ImGui/ImGuiTheme.h"

#include <imgui.h>

namespace Tovin::ImGuiTheme {

namespace {
    // Packs channels of 0 to 255 and unpacks them as the 0 to 1 floats the style stores: 36
    // becomes 36 / 255, about 0.141.
    ImVec4 Bytes(int r, int g, int b, int a) { return ImGui::ColorConvertU32ToFloat4(IM_COL32(r, g, b, a)); }
}

void Apply()
{
    // Has to run first: it writes the whole colour table and would wipe the assignments below.
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    ImVec4* colors = style.Colors;
    colors[ImGuiCol_Text] = colors[ImGuiCol_CheckMark] = Bytes(192, 192, 192, 255);
    colors[ImGuiCol_WindowBg] = Bytes(21, 21, 21, 255);
    // 1.86 names: TabSelected is TabActive, TabDimmed TabUnfocused, TabDimmedSelected TabUnfocusedActive.
    colors[ImGuiCol_ChildBg] = colors[ImGuiCol_TabHovered] = colors[ImGuiCol_TabActive] = colors[ImGuiCol_TabUnfocusedActive] =
        Bytes(36, 36, 36, 255);
    colors[ImGuiCol_PopupBg] = Bytes(50, 50, 50, 255);
    colors[ImGuiCol_Border] = colors[ImGuiCol_Separator] = colors[ImGuiCol_Tab] = colors[ImGuiCol_TabUnfocused] =
        colors[ImGuiCol_TableBorderLight] = Bytes(26, 26, 26, 255);
    // One colour for all three states, so a frame does not change when hovered or held.
    colors[ImGuiCol_FrameBg] = colors[ImGuiCol_FrameBgHovered] = colors[ImGuiCol_FrameBgActive] = Bytes(15, 15, 15, 255);
    colors[ImGuiCol_TitleBg] = colors[ImGuiCol_TitleBgActive] = Bytes(21, 21, 21, 255);
    colors[ImGuiCol_TitleBgCollapsed] = ImVec4(0.15f, 0.1505f, 0.151f, 1.0f);
    colors[ImGuiCol_MenuBarBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.0f);
    colors[ImGuiCol_ScrollbarBg] = ImVec4(0.02f, 0.02f, 0.02f, 0.53f);
    colors[ImGuiCol_ScrollbarGrab] = ImVec4(0.31f, 0.31f, 0.31f, 1.0f);
    colors[ImGuiCol_ScrollbarGrabHovered] = ImVec4(0.41f, 0.41f, 0.41f, 1.0f);
    colors[ImGuiCol_ScrollbarGrabActive] = ImVec4(0.51f, 0.51f, 0.51f, 1.0f);
    colors[ImGuiCol_SliderGrab] = ImVec4(0.51f, 0.51f, 0.51f, 0.7f);
    colors[ImGuiCol_SliderGrabActive] = ImVec4(0.66f, 0.66f, 0.66f, 1.0f);
    // Alpha helps to tell the states apart: 200 / 255 (about 0.78) at rest, opaque and lighter
    // when hovered, and the resting grey at 150 / 255 (about 0.59) while pressed.
    colors[ImGuiCol_Button] = ImVec4(56.0f / 255.0f, 56.0f / 255.0f, 56.0f / 255.0f, 200.0f / 255.0f);
    colors[ImGuiCol_ButtonHovered] = ImVec4(70.0f / 255.0f, 70.0f / 255.0f, 70.0f / 255.0f, 1.0f);
    colors[ImGuiCol_ButtonActive] = ImVec4(56.0f / 255.0f, 56.0f / 255.0f, 56.0f / 255.0f, 150.0f / 255.0f);
    colors[ImGuiCol_Header] = colors[ImGuiCol_HeaderActive] = colors[ImGuiCol_TableHeaderBg] = Bytes(47, 47, 47, 255);
    colors[ImGuiCol_HeaderHovered] = Bytes(0, 0, 0, 80);
    colors[ImGuiCol_SeparatorHovered] = ImVec4(39.0f / 255.0f, 185.0f / 255.0f, 242.0f / 255.0f, 150.0f / 255.0f);
    colors[ImGuiCol_SeparatorActive] = Bytes(39, 185, 242, 255);
    colors[ImGuiCol_ResizeGrip] = ImVec4(0.91f, 0.91f, 0.91f, 0.25f);
    colors[ImGuiCol_ResizeGripHovered] = ImVec4(0.81f, 0.81f, 0.81f, 0.67f);
    colors[ImGuiCol_ResizeGripActive] = ImVec4(0.46f, 0.46f, 0.46f, 0.95f);

    // Absolute sizes that replace any scaled value already in these fields, so scaling the style
    // has to follow this call.
    style.FrameRounding = 2.5f;
    style.FrameBorderSize = 1.0f;
    style.IndentSpacing = 11.0f;
    style.TabRounding = 0.0f;
    style.TabBorderSize = 0.5f;
    style.TabMinWidthForCloseButton = 0.0f; // close buttons always shown
}

} // namespace Tovin::ImGuiTheme
