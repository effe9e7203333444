/*
 * Sets up one ImGui context, fills its font atlas and runs the UI frame between Begin and End.
 * OnAttach makes the context first and the renderer last, with the saved layout loaded and
 * rescaled in between; OnDetach goes the other way, from renderer to context. Begin opens a frame
 * and leaves a full-viewport draw list for gizmos, and End closes the frame and passes its draw
 * data to the renderer. The DPI scales, the gizmo list and the backend flag are statics shared by
 * every ImGuiLayer.
 */
#include "Tovin/ImGui/ImGuiLayer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_glfw.h>

#include "Tovin/Core/Events/ApplicationEvent.h"
#include "Tovin/Core/Input.h"
#include "Tovin/Core/Log.h"
#include "Tovin/ImGui/ImGuiFonts.h"
#include "Tovin/ImGui/ImGuiRenderer.h"
#include "Tovin/ImGui/ImGuiTheme.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin {

namespace {
    float s_CurrentDpiScale = 1.0f;
    // Stays 1.0 when the settings file has no scale line, so such a layout is taken as made for an
    // unscaled display.
    float s_LoadedDpiScale = 1.0f;
    ImDrawList* s_GizmoDrawList = nullptr;
    // Set in OnAttach, so that Begin and OnDetach call the GLFW backend only if it was installed.
    bool s_PlatformBackend = false;

    constexpr uint32_t kFontAwesomeRange[] = { 0xF000, 0xF307, 0 };
    // Kept as 32-bit values; LoadFonts converts them to ImWchar, whose width depends on how ImGui
    // is configured.
    constexpr uint32_t kFallbackRange[] = { 0x0020, 0xFFFF, 0 };

    // "[DpiScale][Config]" with one line "Scale=%.4f": the scale the saved layout was made for.
    void RegisterDpiScaleHandler()
    {
        ImGuiSettingsHandler handler;
        handler.TypeName = "DpiScale";
        handler.TypeHash = ImHashStr("DpiScale");
        handler.ClearAllFn = [](ImGuiContext*, ImGuiSettingsHandler*) { s_LoadedDpiScale = 1.0f; };
        // ImGui passes a section's lines on only if this returns non-null, so the 1 is a mere
        // marker and is not dereferenced.
        handler.ReadOpenFn = [](ImGuiContext*, ImGuiSettingsHandler*, const char* name) -> void* {
            return std::strcmp(name, "Config") == 0 ? reinterpret_cast<void*>(1) : nullptr;
        };
        // An unreadable, zero or negative value leaves the earlier scale in place, since OnAttach
        // divides by it.
        handler.ReadLineFn = [](ImGuiContext*, ImGuiSettingsHandler*, void*, const char* line) {
            float scale = 0.0f;
            if (std::sscanf(line, "Scale=%f", &scale) == 1 && scale > 0.0f)
                s_LoadedDpiScale = scale;
        };
        handler.WriteAllFn = [](ImGuiContext*, ImGuiSettingsHandler* self, ImGuiTextBuffer* out) {
            out->appendf("[%s][Config]\n", self->TypeName);
            out->appendf("Scale=%.4f\n\n", s_CurrentDpiScale);
        };
        // Must happen before the settings are loaded, or ImGui would skip the section as unknown.
        ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
    }

    // With merge set, the order of calls matters: the glyphs join whichever font was added just
    // before.
    void AddFont(const char* name, const char* file, float size, bool isDefault = false, const uint32_t* ranges = nullptr,
                 bool merge = false)
    {
        ImGuiFontSpec specification;
        specification.Name = name;
        specification.FilePath = Renderer::ResolveResourcePath(file);
        specification.Size = size;
        specification.GlyphRanges = ranges;
        specification.MergeWithPrevious = merge;
        ImGuiFonts::Add(specification, isDefault);
    }
}

ImGuiLayer::ImGuiLayer(const ImGuiLayerWindow& window) : Layer("Layer"), m_Window(window) {}

ImGuiLayer::~ImGuiLayer() = default;

float ImGuiLayer::GetCurrentDpiScale() { return s_CurrentDpiScale; }
float ImGuiLayer::GetLoadedDpiScale() { return s_LoadedDpiScale; }
ImDrawList* ImGuiLayer::GetGizmoDrawList() { return s_GizmoDrawList; }

void ImGuiLayer::OnAttach()
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    RegisterDpiScaleHandler();
    ImGuiIO& io = ImGui::GetIO();
    // This ImGui has no docking, viewports or DPI-scaled fonts: only keyboard navigation is switched on.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.ConfigWindowsMoveFromTitleBarOnly = true;

    s_PlatformBackend = m_Window.GlfwWindow != nullptr;
    if (s_PlatformBackend)
        ImGui_ImplGlfw_InitForVulkan(static_cast<GLFWwindow*>(m_Window.GlfwWindow), true);
    else
        for (int key = 0; key < ImGuiKey_COUNT; key++)
            io.KeyMap[key] = key; // without a window no key arrives, but navigation wants every key mapped
    io.DisplaySize = ImVec2(float(m_Window.Width), float(m_Window.Height));

    const float contentScale = m_Window.ContentScale;
    // A width of 0 (headless) would divide by zero; the ratio is only logged.
    const float fbScale = m_Window.Width > 0 ? float(m_Window.FramebufferWidth) / float(m_Window.Width) : 1.0f;
    TV_CORE_INFO_TAG("CORE", "DPI scaling: contentScale={}, fbScale={}", contentScale, fbScale);
    s_CurrentDpiScale = contentScale;

    LoadFonts(1.0f);
    ImGuiTheme::Apply();
    ImGuiStyle& style = ImGui::GetStyle();
    // Set after Apply so that these two values hold whatever the theme chooses.
    style.WindowRounding = 0.0f;
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.15f, 0.15f, 0.15f, 1.0f);

    // A null IniFilename means that ImGui saves no settings. Loading here, not in the first
    // NewFrame, lets the sizes be rescaled before a window takes them.
    if (io.IniFilename) {
        ImGui::LoadIniSettingsFromDisk(io.IniFilename);
        // A layout saved at 2.0 and opened at 1.0 gets the factor 0.5. Differences up to 0.001
        // count as equal, which absorbs the rounding to four decimals in the file.
        if (s_LoadedDpiScale > 0.0f && std::fabs(s_LoadedDpiScale - contentScale) > 0.001f) {
            const float factor = contentScale / s_LoadedDpiScale;
            TV_CORE_INFO_TAG("CORE", "DPI scale changed since last session ({} -> {}), rescaling imgui layout by {}",
                             s_LoadedDpiScale, contentScale, factor);
            RescaleLayout(factor);
        }
    }

    // Init declares the backend flags in the current context, so the context must exist by now.
    m_Renderer = std::make_unique<ImGuiRenderer>();
    m_Renderer->Init();
}

void ImGuiLayer::OnDetach()
{
    if (m_Renderer)
        m_Renderer->Shutdown();
    m_Renderer.reset();
    if (ImGui::GetCurrentContext()) {
        // The GLFW backend keeps its data in the context's IO, so it must stop before the context
        // goes.
        if (s_PlatformBackend)
            ImGui_ImplGlfw_Shutdown();
        ImGuiFonts::Clear(); // the fonts belong to the context's atlas
        // ImGui saves its settings while the context is destroyed, which runs the DpiScale writer
        // a last time.
        ImGui::DestroyContext();
    }
    s_PlatformBackend = false;
    s_GizmoDrawList = nullptr;
}

void ImGuiLayer::OnEvent(Event& event)
{
    if (event.GetEventType() != EventType::WindowDpiScaleChanged)
        return;
    const float scale = static_cast<WindowDpiScaleChangedEvent&>(event).GetScale();
    const float current = s_CurrentDpiScale;
    if (scale <= 0.0f || current <= 0.0f || std::fabs(scale - current) <= 0.001f)
        return;
    // The factor is relative to the scale in force, so changes chain: 1.0 to 1.5 gives 1.5, then
    // 1.5 to 3.0 gives 2.0, together 3.0.
    const float factor = scale / current;
    TV_CORE_INFO_TAG("CORE", "Window DPI changed ({} -> {}), rescaling imgui layout by {}", current, scale, factor);
    s_CurrentDpiScale = scale;
    RescaleLayout(factor);
    s_LoadedDpiScale = scale;
}

void ImGuiLayer::LoadFonts(float scale)
{
    // The distribution has no Roboto SemiMedium: Roboto Medium stands in. No emoji font is shipped.
    constexpr const char* regular = "Resources/Fonts/Roboto/Roboto-Regular.ttf";
    constexpr const char* bold = "Resources/Fonts/Roboto/Roboto-Bold.ttf";
    constexpr const char* medium = "Resources/Fonts/Roboto/Roboto-Medium.ttf";
    AddFont("Bold", bold, 18.0f * scale);
    AddFont("Large", regular, 24.0f * scale);
    AddFont("Default", medium, 15.0f * scale, true);
    // Merges the icons into "Default", so it must come directly after it.
    AddFont("FontAwesome", "Resources/Fonts/FontAwesome/fontawesome-webfont.ttf", 16.0f * scale, false, kFontAwesomeRange, true);
    // This font is optional, so it goes straight to the atlas: ImGuiFonts::Add is fatal for a
    // missing file. It merges into "Default" as well and only fills in characters that font still
    // lacks.
    const std::filesystem::path fallback = Renderer::ResolveResourcePath("Resources/Fonts/Fallback/DejaVuSans.ttf");
    std::error_code error;
    if (std::filesystem::is_regular_file(fallback, error)) {
        ImFontConfig config;
        config.MergeMode = true;
        // Static because ImGui keeps just the pointer and reads the range when the atlas is built,
        // after this function has returned.
        static const ImWchar s_FallbackRange[] = { ImWchar(kFallbackRange[0]), ImWchar(kFallbackRange[1]), 0 };
        ImGui::GetIO().Fonts->AddFontFromFileTTF(fallback.string().c_str(), 15.0f * scale, &config, s_FallbackRange);
    }
    AddFont("Medium", medium, 18.0f * scale);
    AddFont("Small", medium, 12.0f * scale);
    AddFont("ExtraSmall", medium, 10.0f * scale);
    AddFont("BoldTitle", bold, 16.0f * scale);
    AddFont("Italic", "Resources/Fonts/Roboto/Roboto-Italic.ttf", 15.0f * scale);
    AddFont("SplashTitle", bold, 56.0f * scale);
    AddFont("SplashSubtitle", medium, 32.0f * scale);
    AddFont("SplashStatus", regular, 24.0f * scale);
}

void ImGuiLayer::RescaleLayout(float factor)
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context)
        return;
    // Each entry is followed by its window's name and so varies in length; it takes next_chunk,
    // not an index, to reach the next one.
    for (ImGuiWindowSettings* settings = context->SettingsWindows.begin(); settings != nullptr;
         settings = context->SettingsWindows.next_chunk(settings)) {
        // A size of 0 is left alone. The cast drops the fraction: 301 times 1.5 is 451.5 and
        // becomes 451.
        if (settings->Size.x > 0)
            settings->Size.x = short(float(settings->Size.x) * factor);
        if (settings->Size.y > 0)
            settings->Size.y = short(float(settings->Size.y) * factor);
    }
}

void ImGuiLayer::Begin()
{
    ImGuiIO& io = ImGui::GetIO();
    // Must precede the backend's NewFrame, which reads this cursor; ImGui::NewFrame later resets
    // it to the arrow.
    if (Input::GetCursorMode() != CursorMode::Normal)
        ImGui::SetMouseCursor(ImGuiMouseCursor_None);
    ImGuiRenderer::BeginTextureFrame();
    if (s_PlatformBackend) {
        ImGui_ImplGlfw_NewFrame();
    } else {
        io.DisplaySize = ImVec2(float(m_Window.Width), float(m_Window.Height));
        // Without a backend there is no clock, and ImGui requires a time step above zero.
        io.DeltaTime = 1.0f / 60.0f;
    }
    // NewFrame asserts that the atlas is built, while the renderer uploads it only in End.
    if (!io.Fonts->IsBuilt())
        io.Fonts->Build();
    ImGui::NewFrame();

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::SetNextWindowPos(viewport->Pos, 0, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    // Without mouse and navigation input, the window covers the viewport but takes no clicks.
    // NoSavedSettings keeps it out of the saved layout.
    ImGui::Begin("gizmo", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus);
    // The list belongs to the window and still accepts drawing after End, until the frame is
    // rendered.
    s_GizmoDrawList = ImGui::GetWindowDrawList();
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
}

void ImGuiLayer::End(bool skipRendering)
{
    // Runs even when drawing is skipped, because ImGui requires every NewFrame to be closed before
    // the next.
    ImGui::Render();
    if (!skipRendering && m_Renderer)
        m_Renderer->RenderDrawData(ImGui::GetDrawData(), Renderer::GetWindowSwapChain());
}

} // namespace Tovin
